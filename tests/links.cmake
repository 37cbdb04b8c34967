# The help search, the banner rule and the opening of documents over real temporary folders.
pw_add_test(tst_helplinks SOURCES tst_helplinks.cpp LIBS pw_system)
