"""The reference as one HTML page: the manual the editor's Help opens.

Plain HTML that a browser and Qt's text browser both show: a table of
contents, every chapter, and an index of the commands and keywords with a
filter field (a browser's script adds it; without scripts the index is a
plain list).
"""

import html

import markdown

_STYLE = """
body { font-family: sans-serif; max-width: 52em; margin: 2em auto;
       padding: 0 1em; line-height: 1.45; }
code, pre { font-family: monospace; background: #f2f2f2; }
pre { padding: 0.6em; overflow-x: auto; }
pre.syntax { background: #e8eef8; font-weight: bold; }
h2 { border-bottom: 1px solid #ccc; margin-top: 2em; }
h3 { margin-top: 1.6em; }
table { border-collapse: collapse; margin: 0.6em 0; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left;
         vertical-align: top; }
th { background: #f2f2f2; }
ul.toc-commands { columns: 3; }
#index-filter { width: 20em; margin: 0.5em 0; }
"""

_SCRIPT = """
(function () {
  var list = document.getElementById('index-list');
  if (!list || !document.createElement) return;
  var field = document.createElement('input');
  field.id = 'index-filter';
  field.type = 'search';
  field.placeholder = 'Filter: type a command or keyword';
  list.parentNode.insertBefore(field, list);
  field.addEventListener('input', function () {
    var word = field.value.trim().toUpperCase();
    var items = list.getElementsByTagName('li');
    for (var i = 0; i < items.length; i++) {
      var name = items[i].getAttribute('data-name') || '';
      items[i].style.display = name.indexOf(word) >= 0 ? '' : 'none';
    }
  });
})();
"""


class HtmlWriter:
    def __init__(self, document):
        self.doc = document

    def inline(self, text, chapter):
        out = ""
        for piece in markdown.inline(text):
            kind = piece[0]
            if kind == "text":
                out += html.escape(piece[1], quote=False)
            elif kind == "code":
                out += "<code>" + html.escape(piece[1], quote=False) + \
                    "</code>"
            elif kind == "bold":
                out += "<b>" + self.inline(piece[1], chapter) + "</b>"
            elif kind == "em":
                out += "<i>" + self.inline(piece[1], chapter) + "</i>"
            elif kind == "link":
                target = self.doc.resolve_link(piece[2], chapter.path)
                label = self.inline(piece[1], chapter)
                out += label if target is None else \
                    f'<a href="{html.escape(target)}">{label}</a>'
        return out

    def blocks(self, blocks, chapter, out):
        for block in blocks:
            if block.kind == "heading":
                level = min(block.level + 1, 6)
                anchor = chapter.anchors.get(id(block), "")
                extra = ""
                entry = self._entry_at(chapter, block)
                if entry is not None:
                    extra = "".join(f'<a id="{a}"></a>'
                                    for a in entry.extra_anchors)
                out.append(f'<h{level} id="{anchor}">{extra}'
                           f'{self.inline(block.text, chapter)}</h{level}>')
            elif block.kind == "para":
                out.append("<p>" + self.inline(block.text, chapter) + "</p>")
            elif block.kind == "code":
                if block.info == "test":
                    continue
                css = {"syntax": ' class="syntax"',
                       "bsq": ' class="example"'}.get(block.info, "")
                if block.info == "bsq":
                    out.append('<p class="example-label"><i>Example</i></p>')
                out.append(f"<pre{css}>" + html.escape(block.text,
                                                       quote=False) +
                           "</pre>")
            elif block.kind == "list":
                tag = "ol" if block.ordered else "ul"
                out.append(f"<{tag}>")
                for item in block.items:
                    inner = []
                    self.blocks(item, chapter, inner)
                    # A one-paragraph item needs no paragraph of its own.
                    if len(item) == 1 and item[0].kind == "para":
                        inner = [inner[0][3:-4]]
                    out.append("<li>" + "\n".join(inner) + "</li>")
                out.append(f"</{tag}>")
            elif block.kind == "table":
                self.table(block, chapter, out)

    def table(self, block, chapter, out):
        keyword_table = block.header[0] in ("Numeric keyword",
                                            "String keyword")
        out.append("<table>")
        out.append("<tr>" + "".join(
            f"<th>{self.inline(c, chapter)}</th>" for c in block.header) +
            "</tr>")
        for n, row in enumerate(block.rows):
            attribute = ""
            if keyword_table:
                keyword = self._keyword_at(chapter, block.line + 2 + n)
                if keyword is not None:
                    attribute = f' id="{keyword.anchor}"'
            out.append(f"<tr{attribute}>" + "".join(
                f"<td>{self.inline(c, chapter)}</td>" for c in row) +
                "</tr>")
        out.append("</table>")

    def _entry_at(self, chapter, heading):
        for entry in self.doc.commands:
            if entry.chapter is chapter and entry.line == heading.line:
                return entry
        return None

    def _keyword_at(self, chapter, line):
        for keyword in self.doc.keywords:
            if keyword.chapter is chapter and keyword.line == line:
                return keyword
        return None

    def contents(self, out):
        out.append('<h2 id="contents">Contents</h2>')
        out.append("<ul>")
        for chapter in self._chapters():
            out.append(f'<li><a href="#{chapter.anchor}">'
                       f'{self.inline(chapter.title, chapter)}</a>')
            entries = [e for e in self.doc.commands if e.chapter is chapter]
            sections = [b for b in chapter.blocks[1:]
                        if b.kind == "heading" and b.level == 2 and
                        self._entry_at(chapter, b) is None]
            if sections:
                out.append("<ul>" + "".join(
                    f'<li><a href="#{chapter.anchors[id(b)]}">'
                    f'{self.inline(b.text, chapter)}</a></li>'
                    for b in sections) + "</ul>")
            if entries:
                out.append('<ul class="toc-commands">' + "".join(
                    f'<li><a href="#{e.anchor}">{", ".join(e.names)}</a>'
                    f'</li>' for e in entries) + "</ul>")
            out.append("</li>")
        out.append('<li><a href="#index">Index of commands and keywords</a>'
                   '</li>')
        out.append("</ul>")

    def _chapters(self):
        return [c for c in self.doc.chapters if "html" in c.formats]

    def index(self, table, out):
        """Every command and keyword of the interpreter's tables, with a link
        to where the reference describes it."""
        out.append('<h2 id="index">Index of commands and keywords</h2>')
        out.append("<p>Every command the interpreter knows, with its command "
                   "number, and every numeric and string keyword, in "
                   "alphabetical order.</p>")
        entries = []
        for kind, number, name in table:
            anchor = self.doc.anchor_of(kind, name)
            label = {"command": f"{name} (command {number})",
                     "numeric": f"{name} (numeric keyword)",
                     "string": f"{name} (string keyword)"}[kind]
            entries.append((name, label, anchor))
        entries.sort()
        out.append('<ul id="index-list">')
        for name, label, anchor in entries:
            text = html.escape(label)
            if anchor:
                text = f'<a href="#{anchor}">{text}</a>'
            out.append(f'<li data-name="{html.escape(name)}">{text}</li>')
        out.append("</ul>")

    def write(self, table, intro):
        out = ['<!DOCTYPE html>', '<html lang="en">', '<head>',
               '<meta charset="utf-8">',
               f'<title>Brisquel {self.doc.version} manual</title>',
               f'<style>{_STYLE}</style>', '</head>', '<body>',
               f'<h1>Brisquel {self.doc.version}</h1>']
        out.append("<p>" + html.escape(intro, quote=False) + "</p>")
        self.contents(out)
        for chapter in self._chapters():
            self.blocks(chapter.blocks, chapter, out)
        self.index(table, out)
        out.append(f"<script>{_SCRIPT}</script>")
        out.append("</body>")
        out.append("</html>")
        return "\n".join(out) + "\n"
