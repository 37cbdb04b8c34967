# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page and the help page against the program's own help: they render cleanly, name
# every option and show buttons as the user sees them.
pw_add_test(tst_documents SOURCES tst_documents.cpp)
target_compile_definitions(tst_documents PRIVATE PW_PROGRAM="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_documents pegelwart)
