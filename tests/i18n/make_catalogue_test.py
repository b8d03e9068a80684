#!/usr/bin/env python3
"""The catalogue generator: a translated entry becomes its text; a missing, empty or fuzzy one (the
flag alone or among others), or one made for an older English text, a null pointer (English shows
there, as gettext shows it); escapes and multi-line strings are read; a broken catalogue stops the
build.

    make_catalogue_test.py PATH/TO/make_catalogue.py
"""
import os
import subprocess
import sys
import tempfile

TEMPLATE = r'''msgid ""
msgstr ""
"Language: en\n"

#. a comment
msgctxt "First"
msgid "One {n}"
msgstr ""

msgctxt "Second"
msgid ""
"Two\r"
"lines \"quoted\""
msgstr ""

msgctxt "Third"
msgid "Three"
msgstr ""

msgctxt "Fourth"
msgid "Four"
msgstr ""

msgctxt "Fifth"
msgid "Five {n}"
msgstr ""

msgctxt "Sixth"
msgid "Six"
msgstr ""
'''

GERMAN = r'''msgid ""
msgstr ""
"Language: de\n"

msgctxt "First"
msgid "One {n}"
msgstr "Eins {n}"

#, fuzzy
msgctxt "Second"
msgid ""
"Two\r"
"lines \"quoted\""
msgstr "Zwei"

msgctxt "Third"
msgid "Three"
msgstr ""

#, fuzzy, python-brace-format
msgctxt "Fifth"
msgid "Five {n}"
msgstr "Fünf {n}"

#, python-format
#. an older English text than the template's
msgctxt "Sixth"
msgid "Six (old)"
msgstr "Sechs"

msgctxt "Gone"
msgid "Gone"
msgstr "Weg"
'''


def run(generator, folder, files):
    paths = []
    for name, text in files.items():
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        paths.append(path)
    out_dir = os.path.join(folder, "out")
    result = subprocess.run([sys.executable, generator, out_dir] + paths, capture_output=True, text=True)
    return result, out_dir


def main():
    generator = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        result, out_dir = run(generator, folder, {"t.pot": TEMPLATE, "de.po": GERMAN})
        if result.returncode != 0:
            sys.exit(f"generator failed: {result.stderr}")
        ids = open(os.path.join(out_dir, "catalogue_ids.h"), encoding="utf-8").read()
        tables = open(os.path.join(out_dir, "catalogue_tables.cpp"), encoding="utf-8").read()
        for want in ("    First,\n    Second,\n    Third,\n    Fourth,\n    Fifth,\n    Sixth,\n", "kTextCount = 6",
                     "kLanguageCount = 2"):
            if want not in ids:
                failures.append(f"catalogue_ids.h lacks {want!r}")
        german = tables[tables.index("k_de[kTextCount]"):tables.index("};", tables.index("k_de[kTextCount]"))]
        expected = '    "Eins {n}",\n' + '    nullptr,\n' * 5
        if expected not in german:
            failures.append(f"German table is\n{german}")
        if '"Two\\r"' not in tables and '"Two\\rlines \\"quoted\\""' not in tables:
            failures.append("the multi-line English text with escapes is not in the tables")
        if "Sixth translates an older English text" not in result.stderr:
            failures.append(f"no warning for a translation of an older text: {result.stderr!r}")
        if "Gone is not in the template" not in result.stderr:
            failures.append(f"no warning for an entry the template lacks: {result.stderr!r}")

        broken, _ = run(generator, folder, {"t.pot": TEMPLATE + '\nmsgctxt "First"\nmsgid "Again"\nmsgstr ""\n'})
        if broken.returncode == 0:
            failures.append("a msgctxt given twice was accepted")
        broken, _ = run(generator, folder, {"t.pot": TEMPLATE + '\nmsgctxt "not-a-name"\nmsgid "x"\nmsgstr ""\n'})
        if broken.returncode == 0:
            failures.append("a msgctxt that is no C++ name was accepted")
    if failures:
        sys.exit("\n".join(failures))
    print("make_catalogue: all cases pass")


if __name__ == "__main__":
    main()
