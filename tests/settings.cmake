# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
pw_add_test(tst_storedtext SOURCES tst_storedtext.cpp LIBS pw_settings)
pw_add_test(tst_inifile SOURCES tst_inifile.cpp LIBS pw_settings)
pw_add_test(tst_appsettings SOURCES tst_appsettings.cpp LIBS pw_settings)
pw_add_test(tst_settingsregistry SOURCES tst_settingsregistry.cpp LIBS pw_settings)
pw_add_test(tst_paths SOURCES tst_paths.cpp LIBS pw_settings)
target_compile_definitions(tst_paths PRIVATE PW_TEST_BINARY="$<TARGET_FILE:tst_paths>")
# The password in the desktop's keyring: GNOME Keyring on a private session bus, the real window
# and the real headless check.
pw_add_test(tst_keyring SOURCES tst_keyring.cpp LIBS pw_window_gui pw_settings_dbus KEYRING)
target_compile_definitions(tst_keyring PRIVATE PW_PEGELWART="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_keyring pegelwart)
