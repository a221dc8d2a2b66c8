// Defaults for the AddressSanitizer runtime of a sanitized build; ASAN_OPTIONS set by the user still
// override them. Linked into every program that uses this library (see the top CMakeLists.txt).
//
// intercept_tls_get_addr=0: the runtime of GCC 12 (and LLVM before 17) guesses where a thread's dynamic
// TLS blocks lie: a block that starts 16 bytes into a page is taken to carry a glibc 2.19 header, and
// the two words before it are read as the block's start and size. Since glibc 2.25 such blocks come
// from malloc, so the block of a dlopen()ed library (libjpeg, behind Qt's JPEG plugin, has one) lands
// on that offset by chance, as often as the allocations before it happen to put it there; the leak
// check at exit then scans the allocator's chunk header as an address range and dies. Without the
// interception the leak check loses nothing: what the loader allocates, these blocks among them, it
// scans as roots anyway.
#if defined(__SANITIZE_ADDRESS__)
#define LOGRIFT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOGRIFT_ASAN 1
#endif
#endif

#ifdef LOGRIFT_ASAN
// Named by the link of every program that uses this library, so that this file is linked in.
extern "C" const int LogriftSanitizerOptionsAnchor = 0;

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
