#!/usr/bin/env python3
"""Generates a catalogue table (.cpp) from its data file.

The data file is tab-separated, one row per catalogue index, '#' starts a comment line.
Columns: index, classId, name, description, category, colour, class, header, idSource.
A row whose header is empty constructs the stand-in class given on the command line.

usage: generate_catalogue.py --kind node|importer --function NAME --namespace NS
           --declared-in HEADER --stand-in CLASS --stand-in-header HEADER DATA OUTPUT
"""
import argparse
import re
import sys

GUID_CHARS = re.compile(r'^[0-9A-Za-z-]+$')


def fail(path, line, message):
    sys.stderr.write('%s:%d: %s\n' % (path, line, message))
    sys.exit(1)


def c_string(text):
    out = []
    for byte in text.encode('utf-8'):
        ch = chr(byte)
        if ch in '"\\':
            out.append('\\' + ch)
        elif 0x20 <= byte < 0x7F and ch != '?':
            out.append(ch)
        else:
            # Octal escapes are at most three digits, so a following digit cannot join them.
            out.append('\\%03o' % byte)
    return '"' + ''.join(out) + '"'


def read_rows(path, kind):
    rows = []
    seen = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\r\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if len(cells) != 9:
                fail(path, number, 'expected 9 tab-separated columns, found %d' % len(cells))
            index, class_id, name, description, category, colour, cls, header, source = cells
            if not index.isdigit() or int(index) != len(rows):
                fail(path, number, 'index %s out of sequence (expected %d)' % (index, len(rows)))
            if not class_id or not GUID_CHARS.match(class_id):
                fail(path, number, 'bad class id "%s"' % class_id)
            folded = class_id.lower()
            if folded in seen:
                fail(path, number, 'class id "%s" repeats row %d (letter case ignored)' % (class_id, seen[folded]))
            seen[folded] = len(rows)
            if kind == 'node':
                if not re.match(r'^[0-9A-Fa-f]{6}$', colour) or int(colour, 16) == 0:
                    fail(path, number, 'bad colour "%s"' % colour)
                colour_value = int(colour, 16)
            else:
                if colour:
                    fail(path, number, 'importers have no colour')
                colour_value = 0
            if source not in ('given', 'provisional'):
                fail(path, number, 'idSource must be "given" or "provisional"')
            if header and not re.match(r'^[A-Za-z0-9_./]+\.h$', header):
                fail(path, number, 'bad header "%s"' % header)
            if header and not re.match(r'^[A-Za-z_][A-Za-z0-9_:]*$', cls):
                fail(path, number, 'bad class "%s"' % cls)
            rows.append(dict(class_id=class_id, name=name, description=description, category=category,
                             colour=colour_value, cls=cls, header=header))
    if not rows:
        fail(path, 0, 'no rows')
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--kind', choices=('node', 'importer'), required=True)
    parser.add_argument('--function', required=True)
    parser.add_argument('--namespace', required=True)
    parser.add_argument('--declared-in', required=True)
    parser.add_argument('--stand-in', required=True)
    parser.add_argument('--stand-in-header', required=True)
    parser.add_argument('data')
    parser.add_argument('output')
    args = parser.parse_args()

    rows = read_rows(args.data, args.kind)
    base = 'Orvane::FXBase::Effect' if args.kind == 'node' else 'Orvane::FXBase::ResourceImporter'
    answer = 'AnswerNodeCatalogue' if args.kind == 'node' else 'AnswerImporterCatalogue'
    headers = sorted({args.declared_in, 'FXBase/Application/Catalogue.h', args.stand_in_header} |
                     {r['header'] for r in rows if r['header']})

    out = []
    out.append('// Generated from %s by cmake/generate_catalogue.py. Do not edit: change the data file.'
               % args.data.replace('\\', '/').split('/')[-1])
    out += ['#include "%s"' % h for h in headers]
    out.append('')
    out.append('namespace Orvane::%s {' % args.namespace)
    out.append('')
    out.append('namespace {')
    out.append('')
    out.append('constexpr Orvane::FXBase::CatalogueRow kRows[] = {')
    for r in rows:
        out.append('    {%s, %s, %s, %s, 0x%06X},' % (c_string(r['class_id']), c_string(r['name']),
                                                    c_string(r['description']), c_string(r['category']),
                                                    r['colour']))
    out.append('};')
    out.append('constexpr int32_t kNumRows = %d;' % len(rows))
    out.append('')
    out.append('%s* ConstructRow(int32_t index)' % base)
    out.append('{')
    built = [(i, r) for i, r in enumerate(rows) if r['header']]
    if built:
        out.append('    switch (index) {')
        for i, r in built:
            out.append('    case %d:' % i)
            out.append('        return new %s();' % r['cls'])
        out.append('    default:')
        out.append('        return new %s();' % args.stand_in)
        out.append('    }')
    else:
        out.append('    static_cast<void>(index);')
        out.append('    return new %s();' % args.stand_in)
    out.append('}')
    out.append('')
    out.append('} // namespace')
    out.append('')
    out.append('void* %s(int32_t query, int32_t index)' % args.function)
    out.append('{')
    out.append('    return Orvane::FXBase::%s(kRows, kNumRows, &ConstructRow, query, index);' % answer)
    out.append('}')
    out.append('')
    out.append('} // namespace Orvane::%s' % args.namespace)
    text = '\n'.join(out) + '\n'
    try:
        with open(args.output, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(args.output, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
