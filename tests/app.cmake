# Which mode the command line asks for.
pw_add_test(tst_commandline SOURCES tst_commandline.cpp LIBS pw_app)
# What start-up does to the process before it holds a password: no core dumps, no password in the
# environment of the programs it starts.
pw_add_test(tst_processhardening SOURCES tst_processhardening.cpp LIBS pw_app)
