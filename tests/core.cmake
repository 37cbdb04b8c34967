# The core's own units: request address, proxy answer, tray dispatch and connection probe.
pw_add_test(tst_requesturl SOURCES tst_requesturl.cpp LIBS pw_core)
pw_add_test(tst_traydispatch SOURCES tst_traydispatch.cpp LIBS pw_tray pw_net)
pw_add_test(tst_form1 SOURCES tst_form1.cpp LIBS pw_core_gui)
pw_add_test(tst_settingspanel SOURCES tst_settingspanel.cpp LIBS pw_core_gui)
pw_add_test(tst_fetchcycle SOURCES tst_fetchcycle.cpp LIBS pw_core_gui)
