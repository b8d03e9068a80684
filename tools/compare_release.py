#!/usr/bin/env python3
"""Compares two release folders (dist/ of two runs of scripts/release.sh) byte for byte.

    compare_release.py FIRST_DIST SECOND_DIST

Exit status 0 when both hold the same files with the same bytes, 1 otherwise, 2 on wrong use. For each
file that differs it names the first differing offset and where that offset lies, following it into
the file's parts as far as it can: a PE file's header field or section, an ELF section, a zip entry
(its header field, or into its unpacked content), an ar member (a .deb's parts), a gzip or xz stream
(into its unpacked bytes) and a tar member (its header field, or into its content). A line of text
files (SHA256SUMS) is shown as it reads in both. Where the first difference is only a consequence or a
stamp (a PE file's headers, an ELF build id, a .deb's time stamps), it goes on to the next difference
of content: each part of a .deb that differs, each tar member whose content differs, and the first
difference past a PE file's headers or an ELF build id.
"""
import bisect
import gzip
import io
import lzma
import os
import struct
import sys
import tarfile
import zipfile

MAX_DEPTH = 6


def first_difference(a, b):
    """The first offset at which the two byte strings differ, None when they are equal."""
    if a == b:
        return None
    n = min(len(a), len(b))
    # Halving keeps the comparison at the speed of bytes comparison even for large files.
    lo, hi = 0, n
    while hi - lo > 4096:
        mid = (lo + hi) // 2
        if a[lo:mid] == b[lo:mid]:
            lo = mid
        else:
            hi = mid
    for i in range(lo, hi):
        if a[i] != b[i]:
            return i
    return n


def field_at(offset, base, fields):
    """The name of the field of a fixed layout (list of (name, size) from base) that holds offset."""
    for name, size in fields:
        if base <= offset < base + size:
            return name
        base += size
    return None


# ---------------------------------------------------------------- PE

COFF_FIELDS = [("Machine", 2), ("NumberOfSections", 2), ("TimeDateStamp", 4), ("PointerToSymbolTable", 4),
               ("NumberOfSymbols", 4), ("SizeOfOptionalHeader", 2), ("Characteristics", 2)]
DATA_DIRECTORIES = ["Export", "Import", "Resource", "Exception", "Certificate", "Base relocation", "Debug",
                    "Architecture", "Global pointer", "TLS", "Load config", "Bound import", "IAT",
                    "Delay import", "CLR runtime", "Reserved"]
SECTION_FIELDS = [("Name", 8), ("VirtualSize", 4), ("VirtualAddress", 4), ("SizeOfRawData", 4),
                  ("PointerToRawData", 4), ("PointerToRelocations", 4), ("PointerToLinenumbers", 4),
                  ("NumberOfRelocations", 2), ("NumberOfLinenumbers", 2), ("Characteristics", 4)]


def optional_header_fields(pe32_plus):
    word = 8 if pe32_plus else 4
    fields = [("Magic", 2), ("MajorLinkerVersion", 1), ("MinorLinkerVersion", 1), ("SizeOfCode", 4),
              ("SizeOfInitializedData", 4), ("SizeOfUninitializedData", 4), ("AddressOfEntryPoint", 4),
              ("BaseOfCode", 4)]
    if not pe32_plus:
        fields.append(("BaseOfData", 4))
    fields += [("ImageBase", word), ("SectionAlignment", 4), ("FileAlignment", 4),
               ("MajorOperatingSystemVersion", 2), ("MinorOperatingSystemVersion", 2),
               ("MajorImageVersion", 2), ("MinorImageVersion", 2), ("MajorSubsystemVersion", 2),
               ("MinorSubsystemVersion", 2), ("Win32VersionValue", 4), ("SizeOfImage", 4),
               ("SizeOfHeaders", 4), ("CheckSum", 4),
               ("Subsystem", 2), ("DllCharacteristics", 2), ("SizeOfStackReserve", word),
               ("SizeOfStackCommit", word), ("SizeOfHeapReserve", word), ("SizeOfHeapCommit", word),
               ("LoaderFlags", 4), ("NumberOfRvaAndSizes", 4)]
    return fields


def is_pe(data):
    if len(data) < 0x40 or data[:2] != b"MZ":
        return False
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return data[pe:pe + 4] == b"PE\0\0"


def describe_pe(data, offset):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if offset < 0x40:
        return "the PE file's MS-DOS header" + (", field e_lfanew" if offset >= 0x3C else "")
    if offset < pe:
        return "the PE file's MS-DOS stub"
    if offset < pe + 4:
        return "the PE signature"
    coff = pe + 4
    if offset < coff + 20:
        return "the PE file's COFF header, field " + field_at(offset, coff, COFF_FIELDS)
    sections = struct.unpack_from("<H", data, coff + 2)[0]
    optional_size = struct.unpack_from("<H", data, coff + 16)[0]
    optional = coff + 20
    pe32_plus = struct.unpack_from("<H", data, optional)[0] == 0x20B
    fields = optional_header_fields(pe32_plus)
    directories = optional + sum(size for _, size in fields)
    if offset < directories:
        return "the PE file's optional header, field " + field_at(offset, optional, fields)
    if offset < optional + optional_size:
        index = (offset - directories) // 8
        name = DATA_DIRECTORIES[index] if index < len(DATA_DIRECTORIES) else str(index)
        part = "VirtualAddress" if (offset - directories) % 8 < 4 else "Size"
        return f"the PE file's data directory {name} ({part})"
    table = optional + optional_size
    section_list = []
    for i in range(sections):
        header = table + 40 * i
        name = data[header:header + 8].rstrip(b"\0").decode("latin-1")
        raw_size, raw_pointer = struct.unpack_from("<II", data, header + 16)
        section_list.append((name, raw_pointer, raw_size))
        if header <= offset < header + 40:
            field = field_at(offset, header, SECTION_FIELDS)
            return f"the PE file's section header {i} ({name}), field {field}"
    for name, pointer, size in section_list:
        if pointer <= offset < pointer + size:
            return f"the PE file's section {name}, offset {offset - pointer:#x} in it"
    end = max((pointer + size for _, pointer, size in section_list), default=0)
    if offset >= end:
        return "the PE file's overlay after its last section (an installer's data: header, script and files)"
    return "the PE file's headers' padding"


# ---------------------------------------------------------------- ELF


def elf_sections(data):
    """(name, type, file offset, size) of each section of an ELF file."""
    is64 = data[4] == 2
    endian = "<" if data[5] == 1 else ">"
    if is64:
        shoff, = struct.unpack_from(endian + "Q", data, 0x28)
        shentsize, shnum, shstrndx = struct.unpack_from(endian + "HHH", data, 0x3A)
    else:
        shoff, = struct.unpack_from(endian + "I", data, 0x20)
        shentsize, shnum, shstrndx = struct.unpack_from(endian + "HHH", data, 0x2E)
    headers = []
    for i in range(shnum):
        layout = endian + ("IIQQQQ" if is64 else "IIIIII")
        name, kind, _, _, offset, size = struct.unpack_from(layout, data, shoff + i * shentsize)
        headers.append((name, kind, offset, size))
    names = headers[shstrndx][2] if shstrndx < len(headers) else 0
    return [(data[names + name:data.index(b"\0", names + name)].decode("latin-1"), kind, offset, size)
            for name, kind, offset, size in headers]


def elf_section_table(data):
    is64 = data[4] == 2
    endian = "<" if data[5] == 1 else ">"
    shoff, = struct.unpack_from(endian + ("Q" if is64 else "I"), data, 0x28 if is64 else 0x20)
    shentsize, shnum = struct.unpack_from(endian + "HH", data, 0x3A if is64 else 0x2E)
    return shoff, shentsize, shnum


def describe_elf(data, offset):
    if offset < (64 if data[4] == 2 else 52):
        return "the ELF header"
    sections = elf_sections(data)
    shoff, shentsize, shnum = elf_section_table(data)
    is64, endian = data[4] == 2, "<" if data[5] == 1 else ">"
    phoff, = struct.unpack_from(endian + ("Q" if is64 else "I"), data, 0x20 if is64 else 0x1C)
    phentsize, phnum = struct.unpack_from(endian + "HH", data, 0x36 if is64 else 0x2A)
    if phoff <= offset < phoff + phnum * phentsize:
        return f"the ELF program header {(offset - phoff) // phentsize} (the segments' layout)"
    if shoff <= offset < shoff + shnum * shentsize:
        return f"the ELF section header table, entry of {sections[(offset - shoff) // shentsize][0]}"
    for name, kind, start, size in sections:
        if kind != 8 and start <= offset < start + size:  # 8: SHT_NOBITS, no bytes in the file
            return f"the ELF section {name}, offset {offset - start:#x} in it"
    return "the ELF file outside its sections (padding)"


def derived_part(data, offset):
    """When offset lies in a part that follows from the rest of an executable (a PE file's headers, with
    its checksum; an ELF file's build id, a hash of the rest), that part's end and its name."""
    if is_pe(data):
        size_of_headers = struct.unpack_from("<I", data, struct.unpack_from("<I", data, 0x3C)[0] + 24 + 60)[0]
        return (size_of_headers, "the headers") if offset < size_of_headers else None
    for name, _, start, size in elf_sections(data):
        if name == ".note.gnu.build-id" and start <= offset < start + size:
            return start + size, "the build id"
    return None


# ---------------------------------------------------------------- containers

ZIP_LOCAL_FIELDS = [("signature", 4), ("version needed", 2), ("flags", 2), ("compression method", 2),
                    ("last-modification time", 2), ("last-modification date", 2), ("CRC-32", 4),
                    ("compressed size", 4), ("uncompressed size", 4), ("name length", 2), ("extra length", 2)]
ZIP_CENTRAL_FIELDS = [("signature", 4), ("version made by", 2)] + ZIP_LOCAL_FIELDS[1:] + [
    ("comment length", 2), ("disk number", 2), ("internal attributes", 2), ("external attributes (modes)", 4),
    ("local header offset", 4)]


def describe_zip(a, b, offset, depth):
    try:
        first, second = zipfile.ZipFile(io.BytesIO(a)), zipfile.ZipFile(io.BytesIO(b))
    except zipfile.BadZipFile as error:
        return [f"a zip archive that does not open ({error})"]
    end_record = a.rfind(b"PK\5\6")
    central = struct.unpack_from("<I", a, end_record + 16)[0] if end_record >= 0 else len(a)
    for info in first.infolist():
        start = info.header_offset
        name_length, extra_length = struct.unpack_from("<HH", a, start + 26)
        data_start = start + 30 + name_length + extra_length
        if not start <= offset < data_start + info.compress_size:
            continue
        # a checksum or size that differs comes from the content: that is where to look
        content = []
        if info.filename in second.namelist():
            content = compare_bytes(info.filename, first.read(info), second.read(info.filename), depth + 1)
        if offset < data_start:
            field = field_at(offset, start, ZIP_LOCAL_FIELDS) or "name or extra field"
            return [f"the zip entry {info.filename}: local header, field {field}"] + content
        return [f"the zip entry {info.filename}: its compressed data"] + content
    if offset >= central:
        position = central
        for info in first.infolist():
            size = 46 + len(info.orig_filename.encode("utf-8")) + len(info.extra) + len(info.comment)
            if position <= offset < position + size:
                field = field_at(offset, position, ZIP_CENTRAL_FIELDS) or "name or extra field"
                return [f"the zip's central directory, entry {info.filename}, field {field}"]
            position += size
        return ["the zip's end of central directory record"]
    return ["the zip, between its entries"]


AR_FIELDS = [("name", 16), ("modification time", 12), ("owner", 6), ("group", 6), ("mode", 8), ("size", 10),
             ("end marker", 2)]


def ar_members(data):
    members, position = [], 8
    while position + 60 <= len(data):
        name = data[position:position + 16].decode("latin-1").strip().rstrip("/")
        size = int(data[position + 48:position + 58].decode("latin-1").strip() or 0)
        members.append((name, position, position + 60, size))
        position += 60 + size + (size & 1)
    return members


def describe_ar(a, b, offset, depth):
    """Every member that differs (a .deb has three): its header field, or where inside its data."""
    others = {name: (header, start, size) for name, header, start, size in ar_members(b)}
    lines = []
    for name, header, start, size in ar_members(a):
        if name not in others:
            lines.append(f"the ar member {name}: only in the first")
            continue
        other_header, other_start, other_size = others[name]
        in_header = first_difference(a[header:start], b[other_header:other_start])
        if in_header is not None:
            lines.append(f"the ar member {name}: header, field {field_at(in_header, 0, AR_FIELDS)}")
        content = compare_bytes(name, a[start:start + size], b[other_start:other_start + other_size], depth + 1)
        if content:
            lines += [f"the ar member {name}: its data"] + content
    return lines or ["the ar archive's signature or padding"]


GZIP_FIELDS = [("magic", 2), ("method", 1), ("flags", 1), ("modification time", 4), ("extra flags", 1),
               ("operating system", 1)]


def describe_gzip(a, b, offset, depth):
    """The header field that differs, if it is there, and where the unpacked bytes differ."""
    lines = [f"the gzip header, field {field_at(offset, 0, GZIP_FIELDS)}"] if offset < 10 else []
    try:
        unpacked = compare_bytes("unpacked", gzip.decompress(a), gzip.decompress(b), depth + 1)
    except (OSError, EOFError) as error:
        return lines + [f"the gzip stream, which does not unpack ({error})"]
    return lines + (["the gzip stream's compressed data"] + unpacked if unpacked else [])


def describe_xz(a, b, offset, depth):
    try:
        unpacked = compare_bytes("unpacked", lzma.decompress(a), lzma.decompress(b), depth + 1)
        return ["the xz stream"] + unpacked
    except lzma.LZMAError as error:
        return [f"the xz stream, which does not unpack ({error})"]


TAR_FIELDS = [("name", 100), ("mode", 8), ("owner", 8), ("group", 8), ("size", 12), ("modification time", 12),
              ("checksum", 8), ("type", 1), ("link name", 100), ("magic", 6), ("version", 2),
              ("owner name", 32), ("group name", 32), ("device major", 8), ("device minor", 8),
              ("name prefix", 155)]


def describe_tar(a, b, offset, depth):
    """The member that holds offset (its header field, or where in its content), then every other member
    whose content differs: a difference of time stamps alone would otherwise hide one of content."""
    try:
        members = tarfile.open(fileobj=io.BytesIO(a)).getmembers()
        others = {m.name: m for m in tarfile.open(fileobj=io.BytesIO(b)).getmembers()}
    except tarfile.TarError as error:
        return [f"a tar archive that does not open ({error})"]

    def content(member):
        other = others.get(member.name)
        if not member.isfile() or other is None or not other.isfile():
            return []
        return compare_bytes(member.name, a[member.offset_data:member.offset_data + member.size],
                             b[other.offset_data:other.offset_data + other.size], depth + 1)

    index = bisect.bisect_right([m.offset for m in members], offset) - 1
    if index < 0:
        return ["the tar archive before its first member"]
    member = members[index]
    if offset < member.offset_data:
        header = member.offset_data - 512
        field = field_at(offset, header, TAR_FIELDS) if offset >= header else "extended header"
        lines = [f"the tar member {member.name}: header, field {field or 'padding'}"] + content(member)
    elif offset < member.offset_data + member.size:
        lines = [f"the tar member {member.name}: its content"] + content(member)
    else:
        lines = [f"the tar archive after member {member.name} (padding or end)"]
    for later in members[index + 1:]:
        differs = content(later)
        if differs:
            lines += [f"the tar member {later.name}: its content"] + differs
    return lines


def describe_text(a, b):
    lines_a, lines_b = a.decode("utf-8", "replace").splitlines(), b.decode("utf-8", "replace").splitlines()
    for number, (line_a, line_b) in enumerate(zip(lines_a, lines_b), 1):
        if line_a != line_b:
            return [f"line {number}: first  {line_a}", f"line {number}: second {line_b}"]
    return [f"the texts have {len(lines_a)} and {len(lines_b)} lines"]


def describe_past_derived(a, b, offset, describe_place):
    """For a difference in a derived part (see derived_part): the first difference past that part."""
    derived = derived_part(a, offset)
    if derived is None:
        return []
    end, part = derived
    later = first_difference(a[end:], b[end:])
    if later is None:
        return [f"past {part} the files are the same"]
    if end + later >= min(len(a), len(b)):
        return [f"past {part} one is a prefix of the other"]
    return [f"past {part} the first difference is at offset {end + later:#x}: {describe_place(a, end + later)}"]


def describe(a, b, offset, depth):
    """Where offset lies in a (whose bytes differ there from b's), as lines of text."""
    if offset >= min(len(a), len(b)):
        return [f"one is a prefix of the other ({len(a)} and {len(b)} bytes)"]
    if depth >= MAX_DEPTH:
        return []
    if is_pe(a) and is_pe(b):
        return [describe_pe(a, offset)] + describe_past_derived(a, b, offset, describe_pe)
    if a[:4] == b"\x7fELF" and b[:4] == b"\x7fELF":
        return [describe_elf(a, offset)] + describe_past_derived(a, b, offset, describe_elf)
    if a[:4] == b"PK\3\4":
        return describe_zip(a, b, offset, depth)
    if a[:8] == b"!<arch>\n":
        return describe_ar(a, b, offset, depth)
    if a[:2] == b"\x1f\x8b":
        return describe_gzip(a, b, offset, depth)
    if a[:6] == b"\xfd7zXZ\0":
        return describe_xz(a, b, offset, depth)
    if len(a) >= 512 and a[257:262] == b"ustar":
        return describe_tar(a, b, offset, depth)
    if b"\0" not in a[:8192]:
        return describe_text(a, b)
    return []


def compare_bytes(name, a, b, depth=0):
    """Lines that say where a and b first differ, indented by depth; none when they are equal."""
    offset = first_difference(a, b)
    if offset is None:
        return []
    indent = "  " * depth
    sizes = f"{len(a)} and {len(b)} bytes"
    lines = [f"{indent}{name}: first difference at offset {offset} ({offset:#x}); {sizes}"]
    try:
        places = describe(a, b, offset, depth)
    except (struct.error, IndexError, ValueError) as error:  # a damaged file: its offset is all there is
        places = [f"a file whose structure does not read ({error})"]
    # this level's places go below its offset; the lines of an inner comparison come indented already
    for line in places:
        lines.append(line if line.startswith(" ") else f"{indent}  {line}")
    return lines


def files_in(folder):
    """The paths of the files below folder, relative to it."""
    return {os.path.relpath(os.path.join(path, name), folder)
            for path, _, names in os.walk(folder) for name in names}


def compare_folders(first, second):
    """Lines of findings for two folders; none when they hold the same files with the same bytes."""
    names_a, names_b = files_in(first), files_in(second)
    lines = [f"only in {first}: {name}" for name in sorted(names_a - names_b)]
    lines += [f"only in {second}: {name}" for name in sorted(names_b - names_a)]
    for name in sorted(names_a & names_b):
        with open(os.path.join(first, name), "rb") as file_a:
            with open(os.path.join(second, name), "rb") as file_b:
                lines += compare_bytes(name, file_a.read(), file_b.read())
    return lines


def main(argv):
    if len(argv) != 3 or not all(os.path.isdir(path) for path in argv[1:]):
        print("usage: compare_release.py FIRST_DIST SECOND_DIST", file=sys.stderr)
        return 2
    findings = compare_folders(argv[1], argv[2])
    for line in findings:
        print(line)
    if findings:
        return 1
    names = sorted(files_in(argv[1]))
    print(f"the same {len(names)} files, byte for byte: {', '.join(names)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
