#!/usr/bin/env python3
"""Checks what litmark-cli convert writes with tools that know the formats:
the HTML reference list with a strict HTML parser, the CSL-JSON with
Python's json reader and the fields CSL requires of every item."""

import html.parser
import json
import os
import subprocess
import sys
import tempfile

CSL_TYPES = {
    "article", "article-journal", "article-magazine", "article-newspaper", "bill", "book",
    "broadcast", "chapter", "classic", "collection", "dataset", "document", "entry",
    "entry-dictionary", "entry-encyclopedia", "event", "figure", "graphic", "hearing",
    "interview", "legal_case", "legislation", "manuscript", "map", "motion_picture",
    "musical_score", "pamphlet", "paper-conference", "patent", "performance", "periodical",
    "personal_communication", "post", "post-weblog", "regulation", "report", "review",
    "review-book", "software", "song", "speech", "standard", "thesis", "treaty", "webpage",
}

VOID = {"meta", "br"}
ALLOWED = {"html", "head", "meta", "title", "body", "ol", "li", "i"} | VOID
ENTITIES = {"amp", "lt", "gt", "quot", "apos"}


class StrictChecker(html.parser.HTMLParser):
    """Refuses what a lenient parser forgives: unknown or unclosed elements,
    end tags out of order, bare "&" or "<" in text, unknown entities."""

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.stack = []
        self.errors = []
        self.seen = set()
        self.doctype = False
        self.charset = None

    def handle_decl(self, decl):
        self.doctype = decl.lower() == "doctype html"

    def handle_starttag(self, tag, attrs):
        self.seen.add(tag)
        if tag not in ALLOWED:
            self.errors.append(f"unexpected element <{tag}>")
        if tag == "meta":
            self.charset = dict(attrs).get("charset")
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.errors.append(f"self-closing <{tag}/>")

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append(f"</{tag}> does not close {self.stack[-1:] or 'anything'}")
            return
        self.stack.pop()

    def handle_entityref(self, name):
        if name not in ENTITIES:
            self.errors.append(f"unknown entity &{name};")

    def handle_data(self, data):
        for c in "<>&":
            if c in data:
                self.errors.append(f"bare {c!r} in text {data!r}")

    def unknown_decl(self, data):
        self.errors.append(f"unknown declaration {data!r}")


def html_errors(text):
    checker = StrictChecker()
    checker.feed(text)
    checker.close()
    errors = list(checker.errors)
    if checker.rawdata:
        errors.append(f"unparsed text at the end: {checker.rawdata!r}")
    if checker.stack:
        errors.append(f"unclosed elements {checker.stack}")
    if not checker.doctype:
        errors.append("no <!DOCTYPE html>")
    if (checker.charset or "").lower() != "utf-8":
        errors.append("no <meta charset=\"utf-8\">")
    for tag in ("html", "head", "title", "body", "ol", "li"):
        if tag not in checker.seen:
            errors.append(f"no <{tag}>")
    return errors


def csl_errors(text):
    try:
        items = json.loads(text)
    except json.JSONDecodeError as error:
        return [f"not JSON: {error}"]
    if not isinstance(items, list) or not items:
        return ["not a list of items"]
    errors = []
    ids = set()
    for n, item in enumerate(items, 1):
        if not isinstance(item, dict):
            errors.append(f"item {n} is no object")
            continue
        if not isinstance(item.get("id"), str) or not item["id"]:
            errors.append(f"item {n} has no id")
        elif item["id"] in ids:
            errors.append(f"item {n} repeats id {item['id']}")
        ids.add(item.get("id"))
        if item.get("type") not in CSL_TYPES:
            errors.append(f"item {n} has no CSL type: {item.get('type')!r}")
        for role in ("author", "editor"):
            for name in item.get(role, []):
                if not isinstance(name, dict) or not ({"family", "literal"} & name.keys()):
                    errors.append(f"item {n}: {role} {name!r} has neither family nor literal")
    return errors


# Records that test the escaping: markup characters, quotes, italics and
# accents in every field the list shows.
HOSTILE_BIB = r"""
@article{tags, author={O'Neil, Pat and {\"U}nal, Ay{\c{s}}e}, title={<b>Bold</b> & "quoted" \emph{italic}},
  journal={J. <Markup> & Co.}, year={2020}, volume={1}, number={2}, pages={3--4}}
@book{amp, editor={Lee, Kim}, title={A & B {\em in} C}, publisher={P&Q}, year={1999}}
@misc{plain, title={Nothing special}}
"""


def convert(cli, source, to):
    run = subprocess.run([cli, "convert", "--partial", "--to", to, source],
                         capture_output=True, text=True, encoding="utf-8")
    if run.returncode != 0:
        raise SystemExit(f"convert --to {to} {source} failed: {run.stderr}")
    return run.stdout


def main():
    cli, fixtures = sys.argv[1], sys.argv[2]
    # The checks must catch what they are for.
    assert html_errors("<!DOCTYPE html><html><body><ol><li>a & b</li></ol></body></html>")
    assert html_errors("<!DOCTYPE html><html><body><ol><li><i>a</li></i></ol></body></html>")
    assert csl_errors('[{"id": "a"}]') and csl_errors('[{"type": "book"}]') and csl_errors("[{")

    failures = []
    with tempfile.TemporaryDirectory() as folder:
        hostile = os.path.join(folder, "hostile.bib")
        with open(hostile, "w", encoding="utf-8") as out:
            out.write(HOSTILE_BIB)
        sources = [hostile] + [os.path.join(fixtures, name) for name in sorted(os.listdir(fixtures))]
        for source in sources:
            for error in html_errors(convert(cli, source, "html")):
                failures.append(f"{os.path.basename(source)} as HTML: {error}")
            for error in csl_errors(convert(cli, source, "csl-json")):
                failures.append(f"{os.path.basename(source)} as CSL-JSON: {error}")
        hostile_html = convert(cli, hostile, "html")
        for expected in ("&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;quoted&quot; <i>italic</i>",
                         "Ayşe Ünal", "<i>J. &lt;Markup&gt; &amp; Co.</i>, 1(2):3–4, 2020"):
            if expected not in hostile_html:
                failures.append(f"hostile.bib as HTML lacks {expected!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
