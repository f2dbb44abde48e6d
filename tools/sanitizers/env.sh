# Sanitizer settings shared by the sanitizer test run and the fuzz run (sourced).
sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# detect_leaks: on by default on x86-64, stated so a changed default cannot hide leaks.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=${sanitizer_dir}/lsan.supp:print_suppressions=0"
