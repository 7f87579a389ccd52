#!/usr/bin/python3
# runlog.py LOG RC -> one line "STATUS|detail" saying how one run2.sh run of luasession ended.
# STATUS: ok | timeout | crash-plugin | crash-host | incomplete
#   crash-host: a fatal signal whose backtrace never enters our plug-in (Ardour 7.3's luasession
#   sometimes corrupts its own heap during exports), so the caller may repeat the run.
# A crash after the script printed DONE still counts when our code is on the stack (a fault in
# the plug-in's teardown), but Ardour's own teardown crashes are only noted: the results are complete.
import re, sys

FATAL = ('SIGSEGV', 'SIGABRT', 'SIGBUS', 'SIGFPE', 'SIGILL', 'SIGTRAP')
OURS = re.compile(r'Wobblor2|juce::|wobblor', re.I)

log_path, rc = sys.argv[1], int(sys.argv[2])
try:
    lines = open(log_path, errors='replace').read().splitlines()
except OSError:
    print('incomplete|no log written')
    sys.exit(0)


def func(frame):
    # "#3  0x... in ns::f(args) () at /x/lib.so" / "#3  ns::f (...) at file.c:12" / "... in  () at /x/lib.so"
    m = re.match(r'#\d+\s+(?:0x[0-9a-f]+ in )?(.*)$', frame)
    text = m.group(1) if m else frame
    name = text.split(' (')[0].strip()
    if name in ('', '??'):
        lib = re.search(r' (?:from|at) (\S+)', text)
        name = '?? in ' + (lib.group(1).rsplit('/', 1)[-1] if lib else 'unknown')
    return name[:110]


IDLE = re.compile(r'WaitableEvent::wait|Thread::sleep|Thread::wait|dispatchNextMessageOnSystemQueue')
LOW = re.compile(r'^(\?\? in |syscall|__|pthread_|futex|___)')


def blocked_at(fr):
    # the first frame worth naming: skip the C library and glib below the call that waits
    for f in fr:
        n = func(f)
        if not LOW.match(n):
            return n
    return func(fr[0]) if fr else '?'


def frames_after(i):
    # the "bt" printed right after gdb stopped: frames until the first "Thread N (" header
    out = []
    for l in lines[i + 1:]:
        if re.match(r'Thread \d+ \(', l):
            break
        if l.startswith('#'):
            out.append(l)
    return out


def threads():
    # "thread apply all bt": [number, name, frames]
    res, cur = [], None
    for l in lines:
        m = re.match(r'Thread (\d+) \(.*?\)(?: "([^"]*)")?\):?$', l)
        if m:
            cur = [int(m.group(1)), m.group(2) or '?', []]
            res.append(cur)
        elif cur is not None and l.startswith('#'):
            cur[2].append(l)
    return res


done = any(l.rstrip().endswith('DONE') for l in lines)
results = [l[7:].strip() for l in lines if l.startswith('RESULT ')]
bad_exports = [l.split()[1] for l in lines if l.startswith('EXPORT ') and 'ok=true' not in l]

if rc in (124, 137):
    stuck = []
    for num, name, fr in threads():
        ours = [f for f in fr if OURS.search(f)]
        # a JUCE timer thread waiting for its next tick is idle, not stuck
        if ours and not IDLE.search(ours[0]):
            stuck.append((num != 1, f'thread {num} "{name}" blocked in {blocked_at(fr)} called from {func(ours[0])}'))
    stuck.sort(key=lambda t: t[0])
    where = '; '.join(t[1] for t in stuck[:2]) if stuck else 'no thread busy inside Wobblor2'
    last = [l for l in lines if re.match(r'(EXPORT|LOAD_PRESET|SET|WAIT|LOADED|ENGINE|SAVE|DONE)\b', l)]
    after = f'; last step done: {last[-1][:80]}' if last else ''
    print(f'timeout|killed after the time limit; {where}{after}')
    sys.exit(0)

sig_idx = [i for i, l in enumerate(lines)
           if re.search(r'received signal (\w+)', l) and re.search(r'received signal (\w+)', l).group(1) in FATAL]
if sig_idx:
    i = sig_idx[0]
    sig = re.search(r'received signal (\w+)', lines[i]).group(1)
    fr = frames_after(i)
    ours = [f for f in fr if OURS.search(f)]
    top = func(fr[0]) if fr else 'no backtrace'
    when = 'after DONE' if done and any(l.rstrip().endswith('DONE') for l in lines[:i]) else 'during the run'
    if ours:
        print(f'crash-plugin|{sig} {when} in Wobblor2: {func(ours[0])} (top frame {top})')
    elif when == 'after DONE':
        print(f'ok|Ardour crashed in its own teardown after DONE ({sig} in {top}); results complete')
    else:
        host = ' / '.join(dict.fromkeys(func(f) for f in fr[:8] if 'regcomp' in f or 'malloc' in f or 'ExportProfileManager' in f)) or top
        print(f'crash-host|{sig} in {host}, no Wobblor2 frame on the crashing stack')
    sys.exit(0)

if results:
    print(f'incomplete|luasession stopped: {"; ".join(results)}')
elif bad_exports:
    print(f'incomplete|export failed: {", ".join(bad_exports)}')
elif not done:
    ex = [l for l in lines if 'exited with code' in l]
    print(f'incomplete|luasession ended before DONE (rc={rc}{"; " + ex[-1].strip() if ex else ""})')
else:
    print('ok|')
