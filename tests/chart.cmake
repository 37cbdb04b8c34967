# The chart control: grid and 2-D drawing on the offscreen platform (where 3-D must fall back),
# the real 3-D graph under Xvfb with Mesa's software OpenGL.
pw_add_test(tst_chartcontrol SOURCES tst_chartcontrol.cpp LIBS pw_components_gui)
pw_add_test(tst_chartcontrol3d SOURCES tst_chartcontrol3d.cpp LIBS pw_components_gui XVFB)
