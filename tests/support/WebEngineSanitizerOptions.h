#pragma once
// Include once (in one source file) in every test program that starts the embedded
// browser. For the sanitizer build: Chromium inside QtWebEngine frees some objects with a
// sized delete that AddressSanitizer takes for a type mismatch, and QtWebEngine, udev and
// fontconfig keep allocations for the whole process; neither is ours to mend.

extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore\nleak:libudev\nleak:libfontconfig\n";
}
