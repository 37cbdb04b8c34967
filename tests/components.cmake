pw_add_test(tst_inetctrl SOURCES tst_inetctrl.cpp LIBS pw_components)
