# Sanitizer reports of the programs an end-to-end run starts (sourced by the runners). A program built
# with the asan preset writes every report (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer)
# to FOLDER/NAME.<pid>; a program built without sanitizers ignores these settings.
_sanitizers_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# sanitizer_logs FOLDER NAME : send the reports of programs started from now on to FOLDER/NAME.<pid>.
sanitizer_logs() {
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:log_path=$1/$2"
    export UBSAN_OPTIONS="print_stacktrace=1:log_path=$1/$2"
    export LSAN_OPTIONS="suppressions=$_sanitizers_dir/lsan.supp"
}

# sanitizer_reports FOLDER NAME : each report written there as a FAIL line and its stack; fails when
# there is one.
sanitizer_reports() {
    local report found=0
    for report in "$1/$2".*; do
        [ -s "$report" ] || continue
        found=1
        echo "FAIL: no sanitizer report ($(grep -m1 -Eo '(ERROR|SUMMARY): [A-Za-z]+Sanitizer: [^ ]+|runtime error: .*' "$report" | head -c 160))"
        grep -vE '^ *$' "$report" | head -n 60 | sed 's/^/      /'
    done
    [ "$found" -eq 0 ]
}
