# Sanitizer settings shared by the sanitizer test run and the fuzz run (sourced).
sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# detect_leaks: on by default on x86-64, stated so a changed default cannot hide leaks.
# intercept_tls_get_addr=0: clang 14's interceptor can take a block of dynamic TLS
# (Mesa's threads have some) for an old glibc header and read garbage as its
# bounds; the leak checker's tracer then crashes at exit now and then, more often
# on a loaded machine, failing a test that found nothing.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=${sanitizer_dir}/lsan.supp:print_suppressions=0"
