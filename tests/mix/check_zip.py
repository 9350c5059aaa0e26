#!/usr/bin/env python3
"""Reads a zip with the standard library and prints what the tests compare, one
line each: "entry <name> <compress type> <size> <is link>", "crc ok" or
"crc bad <name>", and for every .msf entry its song locations as
"location <path>|<name>"."""
import re
import stat
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        is_link = stat.S_ISLNK(info.external_attr >> 16)
        print('entry %s %d %d %d' % (info.filename, info.compress_type, info.file_size, is_link))
    bad = z.testzip()
    print('crc ok' if bad is None else 'crc bad %s' % bad)
    for info in z.infolist():
        if info.filename.endswith('.msf'):
            text = z.read(info).decode('utf-8')
            for name, path in re.findall(r'<location\.name>(.*?)</location\.name>\s*<location\.path>(.*?)</location\.path>', text):
                print('location %s|%s' % (path, name))
    if len(sys.argv) > 2:
        z.extractall(sys.argv[2])
