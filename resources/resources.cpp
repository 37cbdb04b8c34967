// The pictures are compiled into this library by qt_add_resources; this file gives it a source of its own.
