#!/usr/bin/env bash
# Puts known faults back into the code one at a time, rebuilds, runs the tests that should catch each,
# and reverts: a fault that no test catches is a hole in the tests. A tool to run by hand on a clean,
# green tree (it is not part of .ci/run); each fault takes about five minutes on two cores.
#
#   bash scripts/mutate.sh             every fault of the list
#   bash scripts/mutate.sh NAME...     the named faults
#   bash scripts/mutate.sh --list      the names and what each puts back
#   bash scripts/mutate.sh --check     where each fault would go, without changing anything
#
# KT_BUILD_DIR (default build) is the configured build dir; KT_MUTATE_JOBS (default 2) the ctest jobs.
#
# Each fault is one line below: fault NAME 'ANCHOR' 'FIND' 'REPLACE' 'TESTS'
#   ANCHOR   a text on a line at or before the place (a function's first line), or '' for none;
#   FIND     the text to change (plain text, one line); with an anchor its first occurrence at or after
#            the anchor's line changes, without one every occurrence in the file;
#   REPLACE  what it becomes;
#   TESTS    a ctest -R expression naming the tests that should catch it.
# The file is the one under src/ or sim/ that holds FIND (and the anchor); it must be exactly one
# file, so entries follow the code when it moves. When the code itself changes, the entry
# says "not found": update its texts.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${KT_BUILD_DIR:-build}"
JOBS="${KT_MUTATE_JOBS:-2}"

NAMES=()
declare -A ANCHOR FIND REPLACE TESTS
fault() {
    NAMES+=("$1")
    ANCHOR[$1]=$2
    FIND[$1]=$3
    REPLACE[$1]=$4
    TESTS[$1]=$5
}

# --- the list --------------------------------------------------------------------------------------
# The alarm receiver's address written and read 4 bytes off (both directions agree with each other).
fault receiver-ip-4-bytes-off '' 'm.imageBuffer, b + 0xB0' 'm.imageBuffer, b + 0xB4' \
    'ImageCodec|GoldenBytes|GoldenRoundTrip|ImageTables|RoundTrip'
# The command line never sends the leave frame after a GSM function it ended.
fault cli-never-leaves-pass-through 'int runJobOn(ModuleSession& s' 'port.write(leavePassThroughFrame());' '(void)0;' \
    'CliInputChecks|MaintenanceCli'
# provision --verify not passed to the port's process: the verify is silently skipped.
fault provision-verify-dropped '' 'if (a.verify) out << "--verify";' '' \
    'Provision\.VerifyCatchesAModuleThatStoresSomethingElse|Provision'
# Monitor off confirmed by any answer whose first byte is 0xAB (or whose second is 0xAC).
fault monitor-off-any-answer 'void replyMonitorOff(' 'e.rx(0) == 0xAB && e.rx(1) == 0xAC' \
    'e.rx(0) == 0xAB || e.rx(1) == 0xAC' 'EventLog\.Monitor|Maintenance|LeavePaths|MaintenanceCli'
# C1 control characters (0x80-0x9F) let into the AT lines to the GSM chip.
fault at-text-allows-c1 'AtTextProblem checkAtText(' ' || (c.unicode() >= 0x80 && c.unicode() < 0xA0)' '' \
    'Maintenance\.C1ControlsAreRefusedInEveryAtField|AtText|Maintenance\.|MaintenanceCli|CliInputChecks'
# The own-memory list read and written only up to page 0x38F0: its last 16 pages (rows 769-1000) dropped.
fault own-list-last-pages-dropped '' 'kOwnListEndPage = 0x3A00' 'kOwnListEndPage = 0x3900' \
    'Maintenance\.|OwnList|MaintenanceCli|LateReads'
# The German row-name refusal without its %2: the name the user must fix disappears.
fault german-row-name-without-name '' 'msgAtRowName = Zeile %1, Name: %2' 'msgAtRowName = Zeile %1, Name:' \
    'MessageKeys|Localisation|TextTables'
# ktsim's --late never makes an answer late: the late-line tests then test a clean line.
fault sim-late-never-late '' 'if (!behind && chance(m_options.line.lateProbability)) {' \
    'if (!behind && chance(m_options.line.lateProbability) && false) {' \
    'LateReads|LineConditions\.LateWrites|BusyModule.*late|MaintenanceCli\.ResetGsmOnABusyLine'
# ktsim's traffic log stays empty: "nothing reached the module" must not pass on an empty log.
fault sim-log-empty '' "file->write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\\n');" '(void)o;' \
    'Safety\.WriteWithABadSet|CliService\.Monitor|MaintenanceCli\.Gsm|CliInputChecks\.ChipRefusal'
# The server pages after the first never written: the 4800-baud write and the round trips compare memory.
fault server-pages-dropped '' 'kServerWritePages = 5;   // pages' 'kServerWritePages = 1;   // pages' \
    'CliInputChecks\.AModuleAt4800|RoundTrip'
# An English text left with a Hungarian word whose only accent is é (the read's last line).
fault english-text-with-hungarian-word '' 'msgReadAllDone = Successful readout!' \
    'msgReadAllDone = Successful readout, kész!' 'CliService\.ReadAndLog'
# No leave frame when the stop of the GSM program was sent but not confirmed (time-out or interrupt in 20).
fault cli-no-leave-before-stop-confirmed '' 'const bool leave = job.passThrough && !left;' \
    'const bool leave = job.passThrough && !left && engine.currentCommand != 20;' 'CliInputChecks'
# A live change writes the module's own bytes (75, 254, 255, the brand text) byte by byte.
fault live-writes-module-bytes '' 'if (!u.isPage() && moduleKeepsByte(u.number, false)) continue;' '' \
    'LiveUnits'
# A live change writes every page it read, changed or not.
fault live-writes-unchanged-pages '' 'if (before.mid(u.offset, u.size) != after.mid(u.offset, u.size)) out << u;' \
    'out << u;' 'LiveUnits|LiveChange'
# --- end of the list -------------------------------------------------------------------------------

# Changes the fault's place in FILE (MODE write) or only counts the places (MODE count); prints the count.
put_back() {
    ANCHOR="${ANCHOR[$1]}" FIND="${FIND[$1]}" REPLACE="${REPLACE[$1]}" MODE=$3 perl -e '
        my ($anchor, $find, $repl, $mode) = @ENV{qw(ANCHOR FIND REPLACE MODE)};
        local $/; my $path = shift; open my $in, "<", $path or die; my $text = <$in>; close $in;
        my $count = 0;
        if ($anchor eq "") {
            $count = () = $text =~ /\Q$find\E/g;
            $text =~ s/\Q$find\E/$repl/g;
        } else {
            my $at = index($text, $anchor);
            my $pos = $at < 0 ? -1 : index($text, $find, rindex($text, "\n", $at) + 1);
            if ($pos >= 0) { substr($text, $pos, length $find) = $repl; $count = 1; }
        }
        if ($mode eq "write") { open my $out, ">", $path or die; print $out $text; close $out; }
        print $count;' "$2"
}
# The files under src/ and sim/ that hold the fault's text (and its anchor, when it has one).
files_of() {
    grep -rlF --include='*.cpp' --include='*.h' --include='*.txt' -- "${FIND[$1]}" src sim |
        while read -r f; do
            if [ -z "${ANCHOR[$1]}" ] || grep -qF -- "${ANCHOR[$1]}" "$f"; then echo "$f"; fi
        done
}

if [ "${1:-}" = "--check" ]; then
    for n in "${NAMES[@]}"; do
        mapfile -t files < <(files_of "$n")
        if [ ${#files[@]} -eq 1 ]; then
            printf '%-32s %s: %s place(s)\n' "$n" "${files[0]}" "$(put_back "$n" "${files[0]}" count)"
        else
            printf '%-32s in %s files: %s\n' "$n" "${#files[@]}" "${files[*]:-}"
        fi
    done
    exit 0
fi
if [ "${1:-}" = "--list" ]; then
    for n in "${NAMES[@]}"; do
        printf '%-32s %s -> %s\n%32s tests: %s\n' "$n" "${FIND[$n]}" "${REPLACE[$n]}" "" "${TESTS[$n]}"
    done
    exit 0
fi
WANTED=("$@")
[ ${#WANTED[@]} -eq 0 ] && WANTED=("${NAMES[@]}")
for n in "${WANTED[@]}"; do
    [ -n "${FIND[$n]+x}" ] || { echo "mutate: no fault named $n (see --list)" >&2; exit 1; }
done
[ -d "$BUILD" ] || { echo "mutate: no build dir $BUILD (run scripts/build.sh first)" >&2; exit 1; }

BACKUP=""
TARGET=""
restore() {
    if [ -n "$BACKUP" ]; then
        cp "$BACKUP" "$TARGET" && rm -f "$BACKUP"
        BACKUP=""
    fi
}
trap 'restore; exit 130' INT TERM
trap restore EXIT

build() { nice cmake --build "$BUILD" --parallel "$JOBS" >"$LOGDIR/build.log" 2>&1; }
LOGDIR=$(mktemp -d)
SUMMARY=()

for n in "${WANTED[@]}"; do
    echo "== $n"
    mapfile -t files < <(files_of "$n")
    if [ ${#files[@]} -ne 1 ]; then
        echo "   the text is in ${#files[@]} files (${files[*]:-none}): update the entry"
        SUMMARY+=("$n|not found|")
        continue
    fi
    TARGET=${files[0]}
    BACKUP=$(mktemp)
    cp "$TARGET" "$BACKUP"
    changed=$(put_back "$n" "$TARGET" write)
    if [ "$changed" = "0" ]; then
        echo "   $TARGET does not hold the text after its anchor: update the entry"
        restore
        SUMMARY+=("$n|not found|")
        continue
    fi
    echo "   $TARGET: $changed place(s) changed"
    if ! build; then
        echo "   the fault does not build (see below): update the entry"
        tail -n 20 "$LOGDIR/build.log" | sed 's/^/   /'
        restore
        SUMMARY+=("$n|does not build|")
        continue
    fi
    (cd "$BUILD" && ctest -R "${TESTS[$n]}" -j "$JOBS" --timeout 300 >"$LOGDIR/$n.log" 2>&1)
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$LOGDIR/$n.log")
    failed=$(sed -En 's/^[[:space:]]*[0-9]+ - (.*) \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run)\)$/\1/p' \
        "$LOGDIR/$n.log" | paste -sd ' ' -)
    restore
    if [ -z "$total" ]; then
        echo "   no test matches '${TESTS[$n]}'"
        SUMMARY+=("$n|no tests|")
    elif [ -n "$failed" ]; then
        count=$(wc -w <<<"$failed")
        echo "   caught: $count of $total tests fail: $failed"
        SUMMARY+=("$n|caught ($count of $total fail)|$failed")
    else
        echo "   MISSED: all $total tests pass"
        SUMMARY+=("$n|MISSED ($total pass)|")
    fi
done

trap - EXIT INT TERM
echo "== rebuilding the tree as it is"
build || echo "mutate: the rebuild of the unchanged tree failed, see $LOGDIR/build.log" >&2
echo
echo "| fault | result | failing tests |"
echo "|---|---|---|"
for line in "${SUMMARY[@]}"; do
    IFS='|' read -r n result tests <<<"$line"
    echo "| $n | $result | $tests |"
done
rm -rf "$LOGDIR"
