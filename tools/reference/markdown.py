"""The small part of Markdown the reference is written in, as blocks.

Headings (#, optionally ending in {#id}), paragraphs, fenced and indented
code, bulleted and numbered lists (nested by indenting), pipe tables (\\| is
a bar inside a cell) and HTML comments (dropped). Inline: `code`, **bold**,
*emphasis*, [text](target) and backslash escapes.
"""

import re
from dataclasses import dataclass, field


@dataclass
class Block:
    kind: str  # heading, para, code, list, table
    line: int  # 1-based line in the source file
    text: str = ""  # heading and paragraph text
    level: int = 0  # heading level
    anchor: str = ""  # a heading's explicit {#id}
    info: str = ""  # a code block's info string
    ordered: bool = False
    items: list = field(default_factory=list)  # a list's items: block lists
    header: list = field(default_factory=list)  # a table's header cells
    rows: list = field(default_factory=list)  # a table's rows of cells


class MarkdownError(Exception):
    pass


_HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*(?:\{#([A-Za-z0-9_.-]+)\})?\s*$")
_ITEM = re.compile(r"^( *)([-*]|\d+\.) +(.*)$")
_FENCE = re.compile(r"^( *)```(.*)$")


def _indent(line):
    return len(line) - len(line.lstrip(" "))


def split_cells(row):
    """The cells of a table row; `\\|` stands for a bar inside a cell."""
    row = row.strip()
    if row.startswith("|"):
        row = row[1:]
    if row.endswith("|") and not row.endswith("\\|"):
        row = row[:-1]
    cells, current, i = [], "", 0
    while i < len(row):
        if row[i] == "\\" and i + 1 < len(row) and row[i + 1] == "|":
            current += "|"
            i += 2
            continue
        if row[i] == "|":
            cells.append(current.strip())
            current = ""
        else:
            current += row[i]
        i += 1
    cells.append(current.strip())
    return cells


def parse(text, path="<text>", first_line=1):
    lines = text.split("\n")
    blocks = []
    i = 0

    def where(n):
        return f"{path}:{first_line + n}"

    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            i += 1
            continue
        if stripped.startswith("<!--"):
            while "-->" not in lines[i]:
                i += 1
                if i == len(lines):
                    raise MarkdownError(f"{where(i - 1)}: comment not closed")
            i += 1
            continue
        fence = _FENCE.match(line)
        if fence:
            indent = len(fence.group(1))
            body = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                body.append(lines[i][indent:] if _indent(lines[i]) >= indent
                            else lines[i].lstrip(" "))
                i += 1
            if i == len(lines):
                raise MarkdownError(f"{where(len(lines) - 1)}: code block "
                                    "not closed")
            blocks.append(Block("code", first_line + i - len(body) - 1,
                                info=fence.group(2).strip(),
                                text="\n".join(body)))
            i += 1
            continue
        heading = _HEADING.match(line)
        if heading:
            blocks.append(Block("heading", first_line + i,
                                level=len(heading.group(1)),
                                text=heading.group(2),
                                anchor=heading.group(3) or ""))
            i += 1
            continue
        if stripped.startswith("|"):
            start = i
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                rows.append(split_cells(lines[i]))
                i += 1
            if len(rows) < 2 or not all(
                    re.fullmatch(r":?-+:?", c) for c in rows[1]):
                raise MarkdownError(f"{where(start)}: a table needs a header "
                                    "and a |---| line")
            for n, row in enumerate(rows[2:]):
                if len(row) != len(rows[0]):
                    raise MarkdownError(
                        f"{where(start + 2 + n)}: {len(row)} cells in a "
                        f"table of {len(rows[0])} columns")
            blocks.append(Block("table", first_line + start, header=rows[0],
                                rows=rows[2:]))
            continue
        item = _ITEM.match(line)
        if item and _indent(line) < 4:
            i = _parse_list(lines, i, path, first_line, blocks)
            continue
        if _indent(line) >= 4:
            body = []
            start = i
            while i < len(lines) and (_indent(lines[i]) >= 4
                                      or not lines[i].strip()):
                body.append(lines[i][4:])
                i += 1
            while body and not body[-1].strip():
                body.pop()
            blocks.append(Block("code", first_line + start,
                                text="\n".join(body)))
            continue
        start = i
        para = []
        while i < len(lines):
            current = lines[i]
            if not current.strip() or _HEADING.match(current) or \
                    _FENCE.match(current) or current.strip().startswith("|") \
                    or (para and _ITEM.match(current)
                        and _indent(current) < 4):
                break
            para.append(current.strip())
            i += 1
        blocks.append(Block("para", first_line + start, text=" ".join(para)))
    return blocks


def _parse_list(lines, i, path, first_line, blocks):
    first = _ITEM.match(lines[i])
    base = _indent(lines[i])
    ordered = first.group(2) not in "-*"
    items = []
    while i < len(lines):
        item = _ITEM.match(lines[i])
        if not item or _indent(lines[i]) != base or \
                (item.group(2) not in "-*") != ordered:
            break
        content_indent = base + len(item.group(2)) + 1
        start = i
        body = [item.group(3)]
        i += 1
        while i < len(lines):
            current = lines[i]
            if not current.strip():
                # A blank line continues the item only when an indented line
                # follows it.
                j = i
                while j < len(lines) and not lines[j].strip():
                    j += 1
                if j < len(lines) and _indent(lines[j]) >= content_indent:
                    body.extend([""] * (j - i))
                    i = j
                    continue
                break
            if _indent(current) <= base and _ITEM.match(current):
                break
            if _indent(current) < content_indent and (
                    _HEADING.match(current) or current.strip().startswith("|")):
                break
            body.append(current[content_indent:] if _indent(current)
                        >= content_indent else current.strip())
            i += 1
        items.append(parse("\n".join(body), path, first_line + start))
    blocks.append(Block("list", first_line, ordered=ordered, items=items))
    return i


# Inline markup, as a list of (kind, text[, target]) pieces: text, code,
# bold, em, link.
def inline(text):
    pieces = []
    buffer = ""
    i = 0

    def flush():
        nonlocal buffer
        if buffer:
            pieces.append(("text", buffer))
            buffer = ""

    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and not text[i + 1].isalnum() \
                and text[i + 1] != " ":
            buffer += text[i + 1]
            i += 2
            continue
        if c == "`":
            run = len(text[i:]) - len(text[i:].lstrip("`"))
            fence = "`" * run
            end = text.find(fence, i + run)
            while end != -1 and end + run < len(text) and text[end + run] == "`":
                end = text.find(fence, end + run + 1)
            if end == -1:
                buffer += fence
                i += run
                continue
            code = text[i + run:end]
            if len(code) > 1 and code.startswith(" ") and code.endswith(" "):
                code = code[1:-1]
            flush()
            pieces.append(("code", code))
            i = end + run
            continue
        if text.startswith("**", i):
            end = text.find("**", i + 2)
            if end > i + 2:
                flush()
                pieces.append(("bold", text[i + 2:end]))
                i = end + 2
                continue
        if c == "*" and i + 1 < len(text) and text[i + 1] not in " *":
            end = text.find("*", i + 1)
            if end > i + 1 and text[end - 1] != " ":
                flush()
                pieces.append(("em", text[i + 1:end]))
                i = end + 1
                continue
        if c == "[":
            match = re.match(r"\[([^\]]+)\]\(([^)\s]+)\)", text[i:])
            if match:
                flush()
                pieces.append(("link", match.group(1), match.group(2)))
                i += match.end()
                continue
        buffer += c
        i += 1
    flush()
    return pieces


def plain(text):
    """The text without its markup, as a line of the command summaries."""
    out = ""
    for piece in inline(text):
        out += plain(piece[1]) if piece[0] in ("bold", "em", "link") \
            else piece[1]
    return out
