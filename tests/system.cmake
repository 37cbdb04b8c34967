pw_add_test(tst_storedtext SOURCES tst_storedtext.cpp LIBS pw_system)
pw_add_test(tst_inifile SOURCES tst_inifile.cpp LIBS pw_system)
pw_add_test(tst_appsettings SOURCES tst_appsettings.cpp LIBS pw_system)
pw_add_test(tst_settingsregistry SOURCES tst_settingsregistry.cpp LIBS pw_system)
pw_add_test(tst_paths SOURCES tst_paths.cpp LIBS pw_system)
target_compile_definitions(tst_paths PRIVATE PW_TEST_BINARY="$<TARGET_FILE:tst_paths>")
# The autostart entry in the temporary home's autostart folder and the "Auto&start" box's rules.
pw_add_test(tst_autostart SOURCES tst_autostart.cpp LIBS pw_core)
# One instance per user, over a local socket in the temporary runtime folder.
pw_add_test(tst_singleinstance SOURCES tst_singleinstance.cpp LIBS pw_system)
