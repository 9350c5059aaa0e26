#!/usr/bin/env python3
"""Checks a session file against the archive form it must have, independently
of the C++ reader: header, indentation, class attributes on the first element
of each record kind only (ids in order, tracking level 0, no object ids),
counts, item versions, number forms and escapes. Prints each problem; exits 1
when there is one."""
import re
import struct
import sys

HEADER = ('<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>\n'
          '<!DOCTYPE boost_serialization>\n'
          '<boost_serialization signature="serialization::archive" version="5">')
FOOTER = '\n</boost_serialization>\n'

VERSIONS = {'document': 1, 'arrangement': 1, 'song': 6, 'songinfo': 4, 'mixinfo': 5, 'track': 0,
            'automation': 4, 'pointmap': 0, 'pointpair': 0, 'scratchmap': 0, 'scratchpair': 0}
DOUBLES = {'beattime', 'minValue', 'maxValue', 'oneBeat', 'maxBeat'}
DOUBLE_SEQUENCES = {'MixPoints', 'MixLengths', 'ScratchVolumes'}
FLOATS = {'gain', 'pitch'}
FLOAT_SEQUENCES = {'bpmVector'}
TEXTS = {'track', 'artist', 'album', 'location.name', 'location.path', 'dateTimeCreated', 'keyName',
         'comments', 'genre', 'applicationName', 'versionString'}

TAG = re.compile(r'<(/?)([^\s>/]+)((?:\s+[A-Za-z_]+="[^"]*")*)\s*(/?)>')
ATTR = re.compile(r'([A-Za-z_]+)="([^"]*)"')


class Node:
    def __init__(self, name, attrs, parent):
        self.name, self.attrs, self.parent = name, attrs, parent
        self.children, self.text = [], None


def kind_of(node):
    parent = node.parent.name if node.parent else None
    simple = {'MixSessionDocument': 'document', 'Arrangement': 'arrangement', 'Song': 'song',
              'songinfo': 'songinfo', 'MixInfo': 'mixinfo', 'MasterTrack': 'track',
              'Automation': 'automation', 'map': 'pointmap', 'Scratches': 'scratchmap'}
    if node.name in simple:
        return simple[node.name]
    if node.name == 'item' and parent == 'map':
        return 'pointpair'
    if node.name == 'item' and parent == 'Scratches':
        return 'scratchpair'
    if node.name == 'second' and parent == 'item' and node.parent.parent.name == 'Scratches':
        return 'songinfo'
    return None


def f32(text):
    return struct.unpack('f', struct.pack('f', float(text)))[0]


def check(data):
    problems = []
    if data.startswith(b'\xef\xbb\xbf'):
        problems.append('byte order mark')
    text = data.decode('utf-8')
    if '\r' in text:
        problems.append('carriage return')
    if not text.startswith(HEADER):
        problems.append('header')
    if not text.endswith(FOOTER):
        problems.append('closing line')
    body = text[len(HEADER):len(text) - len(FOOTER)]

    root, node, pos, depth = None, None, 0, -1
    for m in TAG.finditer(body):
        between = body[pos:m.start()]
        closing, name, attrs, empty = m.group(1), m.group(2), m.group(3), m.group(4)
        if empty:
            problems.append('empty-element tag <%s/>' % name)
        if not closing:
            if between != '\n' + '\t' * (depth + 1):
                problems.append('indentation before <%s>' % name)
            new = Node(name, dict(ATTR.findall(attrs)), node)
            if node:
                node.children.append(new)
            else:
                root = new
            node, depth = new, depth + 1
        else:
            if node is None or name != node.name:
                problems.append('end tag </%s>' % name)
                break
            if node.children:
                if between != '\n' + '\t' * depth:
                    problems.append('indentation before </%s>' % name)
            else:
                node.text = between
            node, depth = node.parent, depth - 1
        pos = m.end()
    if node is not None or root is None or body[pos:] != '':
        problems.append('element structure')
        return problems

    seen = {}

    def visit(n):
        if 'object_id' in n.attrs or 'object_id_reference' in n.attrs:
            problems.append('object id on <%s>' % n.name)
        kind = kind_of(n)
        if kind is None:
            if n.attrs:
                problems.append('attributes on <%s>' % n.name)
        elif kind not in seen:
            expected = {'class_id': str(len(seen)), 'tracking_level': '0', 'version': str(VERSIONS[kind])}
            if list(n.attrs.items()) != list(expected.items()):
                problems.append('class attributes of first <%s>: %s' % (n.name, n.attrs))
            seen[kind] = True
        elif n.attrs:
            problems.append('attributes on a later <%s>' % n.name)

        names = [c.name for c in n.children]
        if 'count' in names:
            count = int(n.children[0].text)
            if names[0] != 'count':
                problems.append('<%s> does not start with its count' % n.name)
            item_version = n.name != 'CrossfadeLinks'
            if item_version and (len(names) < 2 or names[1] != 'item_version' or n.children[1].text != '0'):
                problems.append('<%s> item version' % n.name)
            items = [c for c in n.children if c.name == 'item']
            if len(items) != count or len(names) != count + 1 + item_version:
                problems.append('<%s> count %d for %d items' % (n.name, count, len(items)))

        if n.text is not None:
            value = n.text
            for bad in re.findall(r'&[^;]*;?', value):
                if bad not in ('&amp;', '&lt;', '&gt;', '&quot;', '&apos;'):
                    problems.append('escape %r in <%s>' % (bad, n.name))
            if re.search('[<>"\']', value):
                problems.append('unescaped character in <%s>' % n.name)
            parent = n.parent.name if n.parent else ''
            is_double = n.name in DOUBLES or (n.name == 'item' and parent in DOUBLE_SEQUENCES) \
                or (n.name in ('first', 'second') and parent == 'item' and n.parent.parent.name == 'map')
            is_float = n.name in FLOATS or (n.name == 'item' and parent in FLOAT_SEQUENCES)
            if is_double and value != '%.17g' % float(value):
                problems.append('double form %r in <%s>' % (value, n.name))
            elif is_float and value != '%.8g' % f32(value):
                problems.append('float form %r in <%s>' % (value, n.name))
            elif not is_double and not is_float and n.name not in TEXTS and not re.fullmatch(r'-?(0|[1-9][0-9]*)', value):
                problems.append('integer form %r in <%s>' % (value, n.name))
        for c in n.children:
            visit(c)

    if root.name != 'MixSessionDocument':
        problems.append('root element <%s>' % root.name)
    visit(root)
    return problems


if __name__ == '__main__':
    failed = False
    for path in sys.argv[1:]:
        with open(path, 'rb') as f:
            for problem in check(f.read()):
                print('%s: %s' % (path, problem))
                failed = True
    sys.exit(1 if failed else 0)
