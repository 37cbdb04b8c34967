pw_add_test(tst_pagefetcher SOURCES tst_pagefetcher.cpp LIBS pw_components)
