#!/usr/bin/env python3
"""tools/compare_release.py on small made-up release files: each pair differs in known places, and the
tool must name them (the PE header field, the ELF section past the build id, the zip entry's field, each
part of a .deb down to the tar member inside data.tar.gz), or say that two folders are the same."""
import gzip
import importlib.util
import io
import os
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "compare_release.py")
spec = importlib.util.spec_from_file_location("compare_release", TOOL)
compare_release = importlib.util.module_from_spec(spec)
spec.loader.exec_module(compare_release)


def pe_file(pe32_plus, time_stamp=0x12345678, checksum=0, text=b"\xc3" * 16, overlay=b""):
    """A PE image with one section .text, laid out as the linker lays it out."""
    pe = 0x80
    dos = b"MZ" + bytes(0x3A) + struct.pack("<I", pe) + b"stub".ljust(pe - 0x40, b"\0")
    optional_size = (112 if pe32_plus else 96) + 16 * 8
    coff = struct.pack("<HHIIIHH", 0x8664 if pe32_plus else 0x14C, 1, time_stamp, 0, 0, optional_size, 0x22)
    optional = bytearray(optional_size)
    struct.pack_into("<H", optional, 0, 0x20B if pe32_plus else 0x10B)
    struct.pack_into("<II", optional, 60, 0x200, checksum)  # SizeOfHeaders, CheckSum: at 60 in both layouts
    section = struct.pack("<8sIIIIIIHHI", b".text", len(text), 0x1000, 0x200, 0x200, 0, 0, 0, 0, 0x60000020)
    headers = dos + b"PE\0\0" + coff + bytes(optional) + section
    return headers.ljust(0x200, b"\0") + text.ljust(0x200, b"\0") + overlay


def elf_file(build_id=b"\1" * 20, rodata=b"resource times"):
    """An ELF64 file with a build id, .rodata and the section names, as the Linux program has them."""
    names = b"\0.note.gnu.build-id\0.rodata\0.shstrtab\0"
    note = struct.pack("<III", 4, len(build_id), 3) + b"GNU\0" + build_id
    body = note + rodata + names
    table = 64 + len(body)
    sections = [(0, 0, 0, 0), (1, 7, 64, len(note)), (20, 1, 64 + len(note), len(rodata)),
                (28, 3, 64 + len(note) + len(rodata), len(names))]
    fields = (2, 0x3E, 1, 0, 0, table, 0, 64, 0, 0, 64, len(sections), 3)
    header = b"\x7fELF\2\1\1" + bytes(9) + struct.pack("<HHIQQQIHHHHHH", *fields)
    return header + body + b"".join(struct.pack("<IIQQQQIIQQ", name, kind, 0, 0, offset, size, 0, 0, 1, 0)
                                    for name, kind, offset, size in sections)


def zip_file(mtime, content=b"text\r\n", mode=0o100644):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in (("Quillmark/", b""), ("Quillmark/LICENSE.txt", content)):
            info = zipfile.ZipInfo(name, date_time=mtime)
            info.external_attr = mode << 16
            archive.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def deb_file(member_mtime=1700000000, gzip_mtime=0, ar_mtime=1700000000, program=b"\x7fELF"):
    """debian-binary and data.tar.gz in an ar archive, as dpkg-deb and CPack write them."""
    tar = io.BytesIO()
    with tarfile.open(fileobj=tar, mode="w", format=tarfile.GNU_FORMAT) as archive:
        files = (("./usr/share/doc/quillmark/copyright", b"MIT\n"), ("./usr/bin/quillmark", program))
        for name, data in files:
            info = tarfile.TarInfo(name)
            info.size, info.mtime, info.mode = len(data), member_mtime, 0o644
            archive.addfile(info, io.BytesIO(data))
    data_tar = gzip.compress(tar.getvalue(), mtime=gzip_mtime)
    out = b"!<arch>\n"
    for name, data in (("debian-binary", b"2.0\n"), ("data.tar.gz", data_tar)):
        out += f"{name:<16}{ar_mtime:<12}{0:<6}{0:<6}{100644:<8}{len(data):<10}`\n".encode() + data
        out += b"\n" if len(data) % 2 else b""
    return out


class WhereTheBytesDiffer(unittest.TestCase):
    def assertNamed(self, first, second, *wanted):
        report = "\n".join(compare_release.compare_bytes("file", first, second))
        for text in wanted:
            self.assertIn(text, report)

    def test_pe_header_fields_and_sections_of_both_layouts(self):
        cases = [
            ("PE32+ time stamp", True, dict(time_stamp=1), "COFF header, field TimeDateStamp"),
            ("PE32+ checksum", True, dict(checksum=0x4242), "optional header, field CheckSum"),
            ("PE32 time stamp", False, dict(time_stamp=1), "COFF header, field TimeDateStamp"),
            ("PE32 checksum", False, dict(checksum=0x4242), "optional header, field CheckSum"),
            ("code", False, dict(text=b"\xc3" * 8 + b"\x90" * 8), "section .text, offset 0x8 in it"),
            ("installer data", True, dict(overlay=b"NSIS data"), "one is a prefix of the other"),
        ]
        for name, pe32_plus, change, wanted in cases:
            with self.subTest(name):
                self.assertNamed(pe_file(pe32_plus), pe_file(pe32_plus, **change), wanted)
        # the headers follow from the rest (checksum) or only stamp it: what lies past them is said too
        self.assertNamed(pe_file(True), pe_file(True, time_stamp=1), "past the headers the files are the same")
        self.assertNamed(pe_file(True), pe_file(True, time_stamp=1, text=b"\x90" * 16),
                         "past the headers the first difference is at offset 0x200: the PE file's "
                         "section .text")
        self.assertNamed(pe_file(True, overlay=b"NSIS 1"), pe_file(True, overlay=b"NSIS 2"),
                         "overlay after its last section")

    def test_elf_build_id_and_what_it_hashes(self):
        self.assertNamed(elf_file(), elf_file(rodata=b"resource tiMes"),
                         "the ELF section .rodata, offset 0xb in it")
        self.assertNamed(elf_file(), elf_file(build_id=b"\2" * 20, rodata=b"resource tiMes"),
                         "the ELF section .note.gnu.build-id, offset 0x10 in it",
                         "past the build id the first difference is at offset 0x6f: the ELF section "
                         ".rodata, offset 0xb")

    def test_zip_entry_time_mode_and_content(self):
        first = zip_file((2026, 12, 15, 10, 0, 0))
        self.assertNamed(first, zip_file((2026, 12, 15, 10, 0, 2)),
                         "the zip entry Quillmark/: local header, field last-modification time")
        self.assertNamed(first, zip_file((2026, 12, 15, 10, 0, 0), mode=0o100664),
                         "central directory, entry Quillmark/, field external attributes (modes)")
        self.assertNamed(first, zip_file((2026, 12, 15, 10, 0, 0), content=b"texT\r\n"),
                         "the zip entry Quillmark/LICENSE.txt: local header, field CRC-32",
                         "Quillmark/LICENSE.txt: first difference at offset 3", "line 1: second texT")

    def test_deb_parts_down_to_the_tar_member(self):
        first = deb_file()
        self.assertNamed(first, deb_file(ar_mtime=1700000001),
                         "ar member debian-binary: header, field modification time")
        self.assertNamed(first, deb_file(gzip_mtime=5), "the ar member data.tar.gz: its data",
                         "the gzip header, field modification time")
        self.assertNamed(first, deb_file(member_mtime=1700000009), "the gzip stream's compressed data",
                         "the tar member ./usr/share/doc/quillmark/copyright: header, field modification time")
        # every part that differs: the package's time stamps, and behind them the program's content
        self.assertNamed(first, deb_file(ar_mtime=1700000001, gzip_mtime=5, member_mtime=1700000009,
                                         program=b"\x7fELf"),
                         "ar member debian-binary: header, field modification time",
                         "the ar member data.tar.gz: header, field modification time",
                         "the gzip header, field modification time",
                         "the tar member ./usr/share/doc/quillmark/copyright: header, field modification time",
                         "the tar member ./usr/bin/quillmark: its content",
                         "./usr/bin/quillmark: first difference at offset 3")

    def test_folders(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            for folder in (first, second):
                with open(os.path.join(folder, "SHA256SUMS"), "w") as sums:
                    sums.write("00  a.zip\n")

            def run():
                return subprocess.run([sys.executable, TOOL, first, second], capture_output=True, text=True)

            same = run()
            self.assertEqual(same.returncode, 0, same.stdout)
            self.assertIn("the same 1 files", same.stdout)
            with open(os.path.join(second, "SHA256SUMS"), "w") as sums:
                sums.write("01  a.zip\n")
            with open(os.path.join(second, "extra.deb"), "wb") as extra:
                extra.write(b"!")
            different = run()
            self.assertEqual(different.returncode, 1)
            self.assertIn(f"only in {second}: extra.deb", different.stdout)
            self.assertIn("SHA256SUMS: first difference at offset 1", different.stdout)
            self.assertIn("line 1: second 01  a.zip", different.stdout)


if __name__ == "__main__":
    unittest.main()
