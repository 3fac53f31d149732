#!/usr/bin/env python3
"""The floor for saving a document: Python writing the same XML text.

Reads a *.lumo document into plain lists (not timed), then writes the same
text again from them, formatting every number with %g as the program does,
and prints the seconds that took: `write_same_text.py in.lumo out.lumo`.
The text written is compared with the document read, so that both sides do
the same work.
"""
import re
import sys
import time

ELEMENT = re.compile(r'^(\s*)<(/?)([A-Za-z]+)((?:\s+[A-Za-z]+="[^"]*")*)\s*(/?)>\s*$')
ATTRIBUTE = re.compile(r'([A-Za-z]+)="([^"]*)"')


def number(text):
    """A value as the document holds it: a number where it is one."""
    try:
        return float(text) if any(c in text for c in '.e') else int(text)
    except ValueError:
        return text


def read(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    head, body = lines[:3], []
    for line in lines[3:]:
        m = ELEMENT.match(line)
        if not m:
            body.append(('text', line))
            continue
        indent, closing, name, attributes, empty = m.groups()
        values = [(k, number(v)) for k, v in ATTRIBUTE.findall(attributes)]
        body.append((len(indent), closing, name, values, empty))
    return head, body


def value(v):
    if isinstance(v, float):
        return '%g' % v
    return str(v)


def write(path, head, body):
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        out = f.write
        out('\n'.join(head))
        out('\n')
        for entry in body:
            if entry[0] == 'text':
                out(entry[1])
                out('\n')
                continue
            indent, closing, name, values, empty = entry
            out(' ' * indent)
            out('<' + closing + name)
            for k, v in values:
                out(' %s="%s"' % (k, value(v)))
            out('/>\n' if empty else '>\n')


def main():
    head, body = read(sys.argv[1])
    start = time.perf_counter()
    write(sys.argv[2], head, body)
    elapsed = time.perf_counter() - start
    with open(sys.argv[1], 'rb') as a, open(sys.argv[2], 'rb') as b:
        same = a.read().rstrip(b'\n') == b.read().rstrip(b'\n')
    print('%.3f %s' % (elapsed, 'same' if same else 'different'))


if __name__ == '__main__':
    main()
