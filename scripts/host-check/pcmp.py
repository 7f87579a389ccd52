#!/usr/bin/python3
import sys
def d(fn, lab):
    r = {}
    for l in open(fn, errors='replace'):
        # another thread's output may precede a dump line in the log
        k = l.find('P|' + lab + '|')
        if k >= 0:
            f = l[k:].rstrip('\n').split('|'); r[int(f[2])] = (f[3], f[4])
    return r
tag = sys.argv[1]
c = d(f'logs/{tag}-create.txt', 'create_after_export'); l = d(f'logs/{tag}-load.txt', 'load')
diff = [(k, c[k][0], c[k][1], l.get(k, ('', 'MISSING'))[1]) for k in sorted(c) if l.get(k, ('', None))[1] != c[k][1]]
print(f'{tag}: params saved {len(c)}, reloaded {len(l)}, differing {len(diff)}', diff[:8])
