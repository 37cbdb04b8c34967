# Which mode the command line asks for.
pw_add_test(tst_commandline SOURCES tst_commandline.cpp LIBS pw_app)
