# One instance per user, over a local socket in the temporary runtime folder.
pw_add_test(tst_singleinstance SOURCES tst_singleinstance.cpp LIBS pw_desktop)
