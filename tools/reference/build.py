#!/usr/bin/env python3
"""Builds the language reference from docs/reference/: the HTML manual, the
man page brisquel-language(7) and the editor's command summaries; checks it
against the interpreter's tables; runs its examples.

    build.py --source docs/reference --keywords keywords.tsv \\
        [--html manual.html] [--man brisquel-language.7] \\
        [--summaries command_summaries.tsv]
    build.py --source docs/reference --keywords keywords.tsv check
    build.py --source docs/reference examples --brisquel build/brisquel

keywords.tsv is what brisquel_keywords prints: the command table and the
numeric and string keyword tables, read from the interpreter itself.
"""

import argparse
import os
import sys
from html.parser import HTMLParser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import document  # noqa: E402
import examples  # noqa: E402
import html_writer  # noqa: E402
import man_writer  # noqa: E402
import markdown  # noqa: E402

INTRO = ("Brisquel runs batch scripts that drive the desktop: they start "
         "programs, find windows by the beginning of their titles and move, "
         "size, hide or close them, type keys and click the mouse, ask the "
         "user questions, and work with files, text files, profile entries, "
         "the clipboard, other programs and network drives.")

SUMMARY = ("the Brisquel script language: commands, keywords, variables, "
           "expressions, error traps, the answers file and the trace")


def read_table(path):
    """The interpreter's tables as (kind, number, KEYWORD) in table order."""
    table = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 3:
                table.append((fields[0], int(fields[1]), fields[2]))
    if not any(kind == "command" for kind, _, _ in table):
        raise document.ReferenceError(f"{path}: no command table in it")
    return table


def summaries(doc, table):
    """One line per command of the command table, in its order: keyword,
    syntax, one sentence."""
    lines = []
    for kind, _, keyword in table:
        if kind != "command":
            continue
        entry = doc.command_entry(keyword)
        if entry is None:
            continue
        name = entry.names[entry.keywords().index(keyword)]
        syntax = " | ".join(entry.syntax_of(name))
        sentence = markdown.plain(entry.summary)
        if entry.is_synonym(name):
            sentence = (f"The same as {entry.names[0]}: " + sentence[0].lower()
                        + sentence[1:])
        lines.append(f"{keyword}\t{syntax}\t{sentence}")
    return "\n".join(lines) + "\n"


class _PageReader(HTMLParser):
    """The ids, the links and the tags left open of an HTML page."""

    VOID = {"meta", "br", "hr", "img", "input", "link"}

    def __init__(self):
        super().__init__()
        self.ids, self.links, self.open, self.mismatched = set(), [], [], []

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if "id" in attributes:
            self.ids.add(attributes["id"])
        if tag == "a" and "href" in attributes:
            self.links.append(attributes["href"])
        if tag not in self.VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()
        else:
            self.mismatched.append(f"</{tag}> at line {self.getpos()[0]}")


def check_links(doc, table):
    """Every link of the manual leads somewhere in it, and its tags nest."""
    problems = []
    for chapter in doc.chapters:
        for target in _link_targets(chapter.blocks):
            if doc.resolve_link(target, chapter.path) is None:
                problems.append(f"{chapter.path}: the link to {target} leads "
                                "to no chapter of the reference")
    page = _PageReader()
    page.feed(html_writer.HtmlWriter(doc).write(table, INTRO))
    for link in page.links:
        if link.startswith("#") and link[1:] not in page.ids:
            problems.append(f"the manual links to {link}, which is nowhere")
    problems.extend(f"the manual has a stray {m}" for m in page.mismatched)
    if page.open:
        problems.append(f"the manual leaves {page.open} open")
    return problems


def _link_targets(blocks):
    for block in blocks:
        texts = [block.text] + block.header + [c for r in block.rows for c in r]
        for text in texts:
            for piece in markdown.inline(text):
                if piece[0] == "link":
                    yield piece[2]
                elif piece[0] in ("bold", "em"):
                    yield from _link_targets([markdown.Block("para", 0,
                                                             text=piece[1])])
        for item in block.items:
            yield from _link_targets(item)


def check(doc, table):
    """What the reference must hold: every command and keyword of the
    tables described exactly once, nothing described that the tables do not
    hold, and an example for every command."""
    problems = []
    for kind in ("command", "numeric", "string"):
        known = [name for k, _, name in table if k == kind]
        if kind == "command":
            described = [k for entry in doc.commands for k in entry.keywords()]
        else:
            described = [k.name.upper() for k in doc.keywords if k.kind == kind]
        label = {"command": "command", "numeric": "numeric keyword",
                 "string": "string keyword"}[kind]
        for name in known:
            count = described.count(name)
            if count == 0:
                problems.append(f"the {label} {name} is not described")
            elif count > 1:
                problems.append(f"the {label} {name} is described {count} "
                                "times")
        for name in sorted(set(described) - set(known)):
            problems.append(f"{name} is described as a {label}, but the "
                            "interpreter has none of that name")
    problems.extend(check_links(doc, table))
    for entry in doc.commands:
        if not entry.examples:
            problems.append(f"{entry.chapter.path}:{entry.line}: "
                            f"{', '.join(entry.names)} has no example")
        if not entry.summary.endswith("."):
            problems.append(f"{entry.chapter.path}:{entry.line}: the summary "
                            "of " + entry.names[0] + " is no sentence")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--keywords")
    parser.add_argument("--version", default="1.25")
    parser.add_argument("--html")
    parser.add_argument("--man")
    parser.add_argument("--summaries")
    parser.add_argument("action", nargs="?", choices=["check", "examples"])
    parser.add_argument("--brisquel", help="the program, for examples")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", help="run the examples whose name has this")
    args = parser.parse_args()
    try:
        doc = document.Document(args.source, args.version)
        if args.action == "examples":
            if not args.brisquel:
                parser.error("examples needs --brisquel")
            return examples.run_all(doc, args.brisquel, args.jobs, args.only)
        if not args.keywords:
            parser.error("--keywords is needed")
        table = read_table(args.keywords)
        if args.action == "check":
            problems = check(doc, table)
            for problem in problems:
                print("reference: " + problem, file=sys.stderr)
            if not problems:
                print(f"reference: {len(doc.commands)} command entries and "
                      f"{len(doc.keywords)} keywords cover the interpreter's "
                      "tables")
            return 1 if problems else 0
        for kind, _, name in table:
            if doc.anchor_of(kind, name) is None:
                print(f"reference: warning: {name} is not described",
                      file=sys.stderr)
        outputs = [(args.html, lambda: html_writer.HtmlWriter(doc).write(table,
                                                                    INTRO)),
                   (args.man, lambda: man_writer.ManWriter(doc).write(table,
                                                                 SUMMARY)),
                   (args.summaries, lambda: summaries(doc, table))]
        for path, make in outputs:
            if path:
                text = make()
                os.makedirs(os.path.dirname(os.path.abspath(path)),
                            exist_ok=True)
                with open(path + ".new", "w", encoding="utf-8") as f:
                    f.write(text)
                os.replace(path + ".new", path)
        return 0
    except (document.ReferenceError, markdown.MarkdownError) as error:
        print(f"reference: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
