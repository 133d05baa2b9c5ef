"""The reference as one document: its chapters in order, the command
entries and keyword rows found in them, and every example with its test.

A command entry is a heading followed at once by a ```syntax block; the
heading names the command (several, separated by commas, share one entry).
A keyword row is a row of a table whose first header cell is "Numeric
keyword" or "String keyword". An example is a ```bsq block; a ```test block
right after it says how it runs (see docs/reference/README.md).
"""

import os
import re
from dataclasses import dataclass, field

import markdown


class ReferenceError(Exception):
    pass


@dataclass
class Example:
    code: str
    path: str
    line: int
    name: str  # what a failure report calls it
    test: dict = field(default_factory=dict)  # key -> list of values


@dataclass
class Command:
    names: list  # as the entry writes them, e.g. ["Del", "Delete"]
    syntax: list  # the syntax block's lines
    summary: str  # the first sentence of the first paragraph, with markup
    anchor: str
    chapter: "Chapter"
    line: int
    examples: list = field(default_factory=list)

    def keywords(self):
        return [name.upper() for name in self.names]

    def syntax_of(self, name):
        """The syntax lines of one of the entry's names: its own lines, or
        the first name's lines with this name put in (a synonym)."""
        own = [s for s in self.syntax if _first_word(s).upper() == name.upper()]
        if own:
            return own
        first = self.names[0]
        return [name + s[len(first):] for s in self.syntax
                if _first_word(s).upper() == first.upper()]

    def is_synonym(self, name):
        return not any(_first_word(s).upper() == name.upper()
                       for s in self.syntax)


@dataclass
class Keyword:
    name: str  # as written, e.g. "Length"
    form: str  # the whole code cell, e.g. "LENGTH text"
    kind: str  # numeric or string
    anchor: str
    chapter: "Chapter"
    line: int


@dataclass
class Chapter:
    path: str
    title: str
    anchor: str
    blocks: list
    formats: set
    anchors: dict = field(default_factory=dict)  # id(heading) -> anchor


def _first_word(text):
    return text.split()[0] if text.split() else ""


def slug(text):
    text = markdown.plain(text).lower()
    return re.sub(r"[^a-z0-9]+", "-", text).strip("-") or "section"


_COMMAND_HEADING = re.compile(r"^[A-Za-z]+(, [A-Za-z]+)*$")


def first_sentence(text):
    """Up to the first full stop that ends a sentence (one followed by a
    space or the end, outside code spans)."""
    depth = False
    for i, c in enumerate(text):
        if c == "`":
            depth = not depth
        elif c == "." and not depth and (i + 1 == len(text) or
                                         text[i + 1] == " "):
            return text[:i + 1]
    return text


def parse_test(block, path):
    spec = {}
    for n, line in enumerate(block.text.split("\n")):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        key, sep, value = line.partition(":")
        key = key.strip()
        if not sep or key not in TEST_KEYS:
            raise ReferenceError(
                f"{path}:{block.line + 1 + n}: a test line reads KEY: VALUE "
                f"with KEY one of {', '.join(sorted(TEST_KEYS))}")
        spec.setdefault(key, []).append(value[1:] if value.startswith(" ")
                                        else value)
    return spec


TEST_KEYS = {"fixture", "answer", "shows", "trace", "exit", "file", "bitmap",
             "args", "option", "drives", "dir"}


class Document:
    def __init__(self, source_dir, version):
        self.source_dir = source_dir
        self.version = version
        self.chapters = []
        self.commands = []
        self.keywords = []
        self.examples = []
        self._anchors = set()
        contents = os.path.join(source_dir, "contents.txt")
        with open(contents, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                words = line.split()
                formats = set(words[1:]) or {"html", "man"}
                if not formats <= {"html", "man"}:
                    raise ReferenceError(f"{contents}:{n}: formats are html "
                                         "and man")
                self._load(os.path.normpath(os.path.join(source_dir,
                                                         words[0])), formats)

    def unique(self, anchor):
        base, n = anchor, 2
        while anchor in self._anchors:
            anchor = f"{base}-{n}"
            n += 1
        self._anchors.add(anchor)
        return anchor

    def _load(self, path, formats):
        with open(path, encoding="utf-8") as f:
            blocks = markdown.parse(f.read(), path)
        if not blocks or blocks[0].kind != "heading" or blocks[0].level != 1:
            raise ReferenceError(f"{path}: a chapter begins with a # heading")
        title = blocks[0].text
        chapter = Chapter(path, title, self.unique(blocks[0].anchor
                                                   or slug(title)),
                          blocks, formats)
        chapter.anchors[id(blocks[0])] = chapter.anchor
        self.chapters.append(chapter)
        entry = None
        for i, block in enumerate(blocks):
            following = blocks[i + 1] if i + 1 < len(blocks) else None
            if block.kind == "heading" and i > 0:
                if following is not None and following.kind == "code" and \
                        following.info == "syntax":
                    entry = self._command(chapter, block, blocks, i)
                    chapter.anchors[id(block)] = entry.anchor
                else:
                    if block.level <= 2:
                        entry = None
                    chapter.anchors[id(block)] = self.unique(
                        block.anchor or slug(block.text))
            elif block.kind == "table" and block.header[0] in (
                    "Numeric keyword", "String keyword"):
                self._keywords(chapter, block)
            elif block.kind == "code" and block.info == "bsq":
                self._example(chapter, block, following, entry)
            elif block.kind == "code" and block.info == "test":
                previous = blocks[i - 1] if i > 0 else None
                if previous is None or previous.info != "bsq":
                    raise ReferenceError(f"{path}:{block.line}: a test block "
                                         "belongs right after a bsq block")

    def _command(self, chapter, heading, blocks, i):
        if not _COMMAND_HEADING.match(heading.text):
            raise ReferenceError(f"{chapter.path}:{heading.line}: a command "
                                 "entry's heading names its commands, "
                                 "separated by commas")
        names = heading.text.split(", ")
        syntax = [s for s in blocks[i + 1].text.split("\n") if s.strip()]
        for s in syntax:
            if _first_word(s).upper() not in [n.upper() for n in names]:
                raise ReferenceError(
                    f"{chapter.path}:{blocks[i + 1].line}: a syntax line "
                    f"begins with one of {', '.join(names)}: {s}")
        para = blocks[i + 2] if i + 2 < len(blocks) else None
        if para is None or para.kind != "para":
            raise ReferenceError(f"{chapter.path}:{heading.line}: the syntax "
                                 "is followed by a paragraph whose first "
                                 "sentence sums the command up")
        anchor = self.unique("command-" + names[0].lower())
        entry = Command(names, syntax, first_sentence(para.text), anchor,
                        chapter, heading.line)
        entry.extra_anchors = [self.unique("command-" + n.lower())
                               for n in names[1:]]
        self.commands.append(entry)
        return entry

    def _keywords(self, chapter, table):
        kind = table.header[0].split()[0].lower()
        for n, row in enumerate(table.rows):
            pieces = markdown.inline(row[0])
            if not pieces or pieces[0][0] != "code":
                raise ReferenceError(f"{chapter.path}:{table.line + 2 + n}: a "
                                     "keyword cell is a code span")
            form = pieces[0][1]
            name = _first_word(form)
            self.keywords.append(Keyword(
                name, form, kind, self.unique(f"keyword-{name.lower()}"),
                chapter, table.line + 2 + n))

    def _example(self, chapter, block, following, entry):
        test = {}
        if following is not None and following.kind == "code" and \
                following.info == "test":
            test = parse_test(following, chapter.path)
        where = os.path.relpath(chapter.path, self.source_dir)
        name = f"{where}:{block.line}"
        if entry is not None:
            name += f" ({entry.names[0]})"
        example = Example(block.text, chapter.path, block.line, name, test)
        self.examples.append(example)
        if entry is not None:
            entry.examples.append(example)

    def chapter_of(self, path):
        path = os.path.normpath(path)
        for chapter in self.chapters:
            if chapter.path == path:
                return chapter
        return None

    def resolve_link(self, target, from_path):
        """A link target as an anchor of this document, or None when it
        leads outside (an http link is kept as it is)."""
        if re.match(r"^[a-z]+:", target):
            return target
        if target.startswith("#"):
            return target
        file, _, fragment = target.partition("#")
        chapter = self.chapter_of(os.path.join(os.path.dirname(from_path),
                                               file))
        if chapter is None:
            return None
        return "#" + (fragment or chapter.anchor)

    def anchor_of(self, kind, name):
        """Where the reference describes a table's command or keyword, or
        None when it does not."""
        if kind == "command":
            for entry in self.commands:
                keywords = entry.keywords()
                if name in keywords:
                    at = keywords.index(name)
                    return entry.anchor if at == 0 else \
                        entry.extra_anchors[at - 1]
            return None
        for keyword in self.keywords:
            if keyword.kind == kind and keyword.name.upper() == name:
                return keyword.anchor
        return None

    def command_entry(self, keyword):
        for entry in self.commands:
            if keyword in entry.keywords():
                return entry
        return None
