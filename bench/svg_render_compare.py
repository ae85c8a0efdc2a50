#!/usr/bin/env python3
"""How an SVG of joined line runs renders against the same lines written one element each.

The SVG canvas writes each run of connected lines as one <path> of relative steps, each
colour's stroke set once. Earlier it wrote one <line> with its own stroke per segment. This
rewrites a file of the first kind into the second (the very lines, in order, with their
colours; tests/output/svg_test.cpp reads the paths back into the canvas calls), renders both
with rsvg-convert, antialiased as usual and with antialiasing off (shape-rendering
crispEdges), and prints how many pixels differ and by how much.

Antialiased, the pixels cannot all agree: where two segments of a run overlap (the square
caps at each joint), one path's coverage is blended once, two elements' twice.

    bench/svg_render_compare.py FILE.svg...

Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
"""
import os
import re
import subprocess
import sys
import tempfile


def one_line_each(svg):
    """The SVG with each path's segments as <line> elements, each with its stroke."""
    out, colour = [], None
    for line in svg.splitlines(keepends=True):
        group = re.match(r'<g stroke="(#[0-9a-f]{6})">', line)
        if group:
            colour = group.group(1)
            continue
        if line.startswith('</g>') and colour is not None:
            colour = None
            continue
        path = re.match(r'<path d="([^"]*)"/>', line)
        if not (path and colour):
            out.append(line)
            continue
        x = y = 0
        command, numbers = None, []
        for token in re.findall(r'[Ml]|-?\d+', path.group(1)):
            if token in 'Ml':
                command = token
                continue
            numbers.append(int(token))
            if len(numbers) < 2:
                continue
            if command == 'M':
                x, y = numbers
                command = 'l'
            else:
                nx, ny = x + numbers[0], y + numbers[1]
                out.append(f'<line x1="{x}" y1="{y}" x2="{nx}" y2="{ny}" stroke="{colour}"/>\n')
                x, y = nx, ny
            numbers = []
    return ''.join(out)


def pixels(svg, crisp, folder):
    if crisp:
        svg = svg.replace('<svg ', '<svg shape-rendering="crispEdges" ', 1)
    source, png = os.path.join(folder, 'in.svg'), os.path.join(folder, 'out.png')
    with open(source, 'w') as f:
        f.write(svg)
    subprocess.run(['rsvg-convert', '-b', 'white', '-o', png, source], check=True)
    return subprocess.run(['convert', png, '-depth', '8', 'rgb:-'], check=True,
                          capture_output=True).stdout


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for name in sys.argv[1:]:
        with open(name) as f:
            joined = f.read()
        apart = one_line_each(joined)
        with tempfile.TemporaryDirectory() as folder:
            for crisp in (False, True):
                a, b = pixels(joined, crisp, folder), pixels(apart, crisp, folder)
                count = len(a) // 3
                differ = sum(a[3 * i:3 * i + 3] != b[3 * i:3 * i + 3] for i in range(count))
                most = max((abs(p - q) for p, q in zip(a, b)), default=0)
                print(f'{os.path.basename(name)} {"crisp" if crisp else "antialiased"}: '
                      f'{differ} of {count} pixels differ ({100 * differ / count:.2f}%), '
                      f'by at most {most} of 255; {len(joined)} bytes joined, '
                      f'{len(apart)} one line each')


if __name__ == '__main__':
    main()
