"""The reference as the man page brisquel-language(7), in the man macros.

Chapters become sections (.SH), their sections subsections (.SS), deeper
headings bold paragraphs. Tables become tagged paragraphs: the first cell
is the tag; with more than two columns each further cell goes on a line of
its own after its column's name.
"""

import re

import markdown


def escape(text):
    text = text.replace("\\", "\\e")
    text = text.replace("-", "\\-")
    return text


def _line_safe(text):
    """A roff text line must not begin with a control character."""
    return "\n".join("\\&" + line if line.startswith((".", "'")) else line
                     for line in text.split("\n"))


class ManWriter:
    def __init__(self, document):
        self.doc = document

    def inline(self, text, chapter):
        out = ""
        for piece in markdown.inline(text):
            kind = piece[0]
            if kind == "text":
                out += escape(piece[1]).replace("\\-", "-")
            elif kind == "code":
                out += "\\fB" + escape(piece[1]) + "\\fR"
            elif kind == "bold":
                out += "\\fB" + self.inline(piece[1], chapter) + "\\fR"
            elif kind == "em":
                out += "\\fI" + self.inline(piece[1], chapter) + "\\fR"
            elif kind == "link":
                out += self.inline(piece[1], chapter)
        # Fonts do not nest in roff: a code span inside bold ends the bold.
        return re.sub(r"(\\fB)+", r"\\fB", out)

    def para(self, text, chapter):
        return _line_safe(self.inline(text, chapter))

    def blocks(self, blocks, chapter, out, depth=0):
        for block in blocks:
            if block.kind == "heading":
                title = markdown.plain(block.text)
                if block.level == 1:
                    out.append(".SH " + escape(title.upper()).replace('"', ""))
                elif block.level == 2:
                    out.append('.SS "' + escape(title).replace('"', "") + '"')
                else:
                    out.append(".PP")
                    out.append("\\fB" + _line_safe(escape(title)) + "\\fR")
            elif block.kind == "para":
                out.append(".PP" if depth == 0 else ".IP")
                out.append(self.para(block.text, chapter))
            elif block.kind == "code":
                if block.info == "test":
                    continue
                out.append(".PP" if depth == 0 else ".IP")
                if block.info == "bsq":
                    out.append("\\fIExample\\fR")
                out.append(".RS 4" if depth == 0 else ".RS")
                out.append(".EX")
                out.append(_line_safe(escape(block.text)))
                out.append(".EE")
                out.append(".RE")
            elif block.kind == "list":
                for n, item in enumerate(block.items, 1):
                    tag = f"{n}." if block.ordered else "\\(bu"
                    out.append(f".IP {tag} 4")
                    first = True
                    for inner in item:
                        if first and inner.kind == "para":
                            out.append(self.para(inner.text, chapter))
                        else:
                            self.blocks([inner], chapter, out, depth + 1)
                        first = False
                out.append(".PP" if depth == 0 else ".IP")
            elif block.kind == "table":
                self.table(block, chapter, out)

    def table(self, block, chapter, out):
        wide = len(block.header) > 2
        for row in block.rows:
            out.append(".TP 4")
            out.append(self.para(row[0], chapter))
            for n, cell in enumerate(row[1:], 1):
                if not cell:
                    continue
                if n > 1:
                    out.append(".br")
                if wide:
                    label = markdown.plain(block.header[n])
                    out.append(_line_safe("\\fI" + escape(label) + ":\\fR " +
                                          self.inline(cell, chapter)))
                else:
                    out.append(self.para(cell, chapter))
        out.append(".PP")

    def write(self, table, summary):
        version = self.doc.version
        out = [f'.TH BRISQUEL-LANGUAGE 7 "" "Brisquel {version}" '
               '"Brisquel Manual"',
               ".SH NAME",
               "brisquel-language \\- " + escape(summary),
               ".SH DESCRIPTION",
               ".PP",
               "This page is the language reference of Brisquel, the same "
               "text as the manual that the editor's Help opens. "
               "\\fBbrisquel\\fR(1) describes the command line.",
               ]
        for chapter in self.doc.chapters:
            if "man" in chapter.formats:
                self.blocks(chapter.blocks, chapter, out)
        out.append(".SH INDEX")
        out.append(".PP")
        out.append("The commands, with their command numbers, and the "
                   "keywords:")
        for kind, title in (("command", "Commands"),
                            ("numeric", "Numeric keywords"),
                            ("string", "String keywords")):
            names = [f"{name} ({number})" if kind == "command" else name
                     for k, number, name in table if k == kind]
            out.append(f'.SS "{title}"')
            out.append(".PP")
            out.append(escape(", ".join(sorted(names))))
        out.append(".SH SEE ALSO")
        out.append(".PP")
        out.append("\\fBbrisquel\\fR(1)")
        return "\n".join(out) + "\n"
