#!/usr/bin/env python3
"""Turns the text catalogue (po/quillmark.pot and po/LANG.po) into the program's C++ tables.

    make_catalogue.py OUT_DIR TEMPLATE.pot [LANG.po ...]

Writes OUT_DIR/catalogue_ids.h (one TextId per msgctxt of the template, in its order) and
OUT_DIR/catalogue_tables.cpp (English from the template's msgids, then one table per .po file, named
by the file's stem). An entry that a translation lacks, leaves empty, marks fuzzy or made for an
older English text is written as a null pointer: the program shows the English text there. A file is rewritten only when its text
changes, so that an unchanged catalogue compiles nothing again.
"""

import os
import re
import sys

IDENTIFIER = re.compile(r"^[A-Z][A-Za-z0-9]*$")
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}


class CatalogueError(Exception):
    pass


def unquote(text, where):
    text = text.strip()
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise CatalogueError(f"{where}: expected a quoted string")
    body = text[1:-1]
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            if i + 1 >= len(body) or body[i + 1] not in ESCAPES:
                raise CatalogueError(f"{where}: unknown escape in {text}")
            out.append(ESCAPES[body[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_po(path):
    """The entries of a PO file as {msgctxt: (msgid, msgstr, fuzzy)}, in file order."""
    entries = {}
    entry = {}
    field = None
    fuzzy = False

    def finish():
        nonlocal entry, field, fuzzy
        if "msgid" in entry:
            context = entry.get("msgctxt")
            if context is not None:
                if context in entries:
                    raise CatalogueError(f"{path}: msgctxt {context} appears twice")
                entries[context] = (entry["msgid"], entry.get("msgstr", ""), fuzzy)
        entry, field, fuzzy = {}, None, False

    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            where = f"{path}:{number}"
            line = line.rstrip("\n")
            if not line.strip():
                finish()
            elif line.startswith("#,"):
                fuzzy = fuzzy or "fuzzy" in (flag.strip() for flag in line[2:].split(","))
            elif line.startswith("#"):
                continue
            elif line.startswith('"'):
                if field is None:
                    raise CatalogueError(f"{where}: a string outside an entry")
                entry[field] += unquote(line, where)
            else:
                keyword, _, rest = line.partition(" ")
                if keyword not in ("msgctxt", "msgid", "msgstr"):
                    raise CatalogueError(f"{where}: {keyword} is not supported here")
                if keyword in entry:
                    finish()
                field = keyword
                entry[field] = unquote(rest, where)
    finish()
    return entries


def cpp_literal(text):
    out = ['"']
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        elif ord(c) < 0x20:
            raise CatalogueError(f"control character {ord(c)} in {text!r}")
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as target:
        target.write(text)


def main(argv):
    if len(argv) < 3:
        raise CatalogueError(__doc__)
    out_dir, template_path, translation_paths = argv[1], argv[2], sorted(argv[3:])
    template = read_po(template_path)
    for context in template:
        if not IDENTIFIER.match(context):
            raise CatalogueError(f"{template_path}: msgctxt {context} is not a C++ name")
    ids = list(template)

    languages = [("en", [template[context][0] for context in ids])]
    for path in translation_paths:
        tag = os.path.splitext(os.path.basename(path))[0]
        entries = read_po(path)
        for context in entries:
            if context not in template:
                print(f"{path}: msgctxt {context} is not in the template; ignored", file=sys.stderr)
        texts = []
        for context in ids:
            msgid, msgstr, fuzzy = entries.get(context, ("", "", True))
            # gettext finds a translation by its English text: one made for an older text is not found.
            outdated = bool(msgid) and msgid != template[context][0]
            if outdated:
                print(f"{path}: {context} translates an older English text; English shows there", file=sys.stderr)
            texts.append(msgstr if msgstr and not fuzzy and not outdated else None)
        languages.append((tag, texts))

    header = ["// Generated by cmake/make_catalogue.py from po/; do not edit.", "#pragma once", "",
              "namespace i18n {", "", "enum class TextId {"]
    header += [f"    {context}," for context in ids]
    header += ["};", "", f"inline constexpr int kTextCount = {len(ids)};", "",
               f"inline constexpr int kLanguageCount = {len(languages)};", "", "}  // namespace i18n", ""]

    tables = ["// Generated by cmake/make_catalogue.py from po/; do not edit.",
              '#include "i18n/catalogue.h"', "", "namespace i18n {", "", "namespace {", ""]
    for tag, texts in languages:
        tables.append(f"constexpr const char* k_{tag.replace('-', '_')}[kTextCount] = {{")
        tables += [f"    {cpp_literal(text) if text is not None else 'nullptr'}," for text in texts]
        tables += ["};", ""]
    tables += ["}  // namespace", "", "const LanguageTable kLanguageTables[kLanguageCount] = {"]
    tables += [f'    {{"{tag}", k_{tag.replace("-", "_")}}},' for tag, _ in languages]
    tables += ["};", "", "}  // namespace i18n", ""]

    os.makedirs(out_dir, exist_ok=True)
    write_if_changed(os.path.join(out_dir, "catalogue_ids.h"), "\n".join(header))
    write_if_changed(os.path.join(out_dir, "catalogue_tables.cpp"), "\n".join(tables))


if __name__ == "__main__":
    try:
        main(sys.argv)
    except (CatalogueError, OSError) as error:
        print(f"make_catalogue: {error}", file=sys.stderr)
        sys.exit(1)
