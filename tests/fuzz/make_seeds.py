#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets that are made rather than written by
hand: zip archives, statement files, Format inputs, cursor documents and backend
exchanges. Run it from
anywhere; it rewrites the files under corpus/ beside it. The property-blob seeds are
blobs saved by the parameters classes and kept as they are."""
import base64
import io
import os
import random
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


# ---- zip archives (fixed dates, so the bytes are the same on every run)
class Unseekable(io.RawIOBase):
    """A stream the zip writer cannot go back in: it writes data descriptors."""

    def __init__(self):
        self.buf = io.BytesIO()

    def writable(self):
        return True

    def seekable(self):
        return False

    def write(self, data):
        return self.buf.write(data)

    def getvalue(self):
        return self.buf.getvalue()


def archive(entries, compression=zipfile.ZIP_DEFLATED, force_zip64=False, streamed=False, folder_attr=()):
    buf = Unseekable() if streamed else io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 3, 5, 10, 20, 30))
            info.compress_type = compression
            if name in folder_attr:
                info.external_attr = 0x10
                z.writestr(info, b"")
            elif name.endswith("/"):
                z.writestr(info, b"")
            elif force_zip64:
                with z.open(info, "w", force_zip64=True) as f:
                    f.write(data)
            else:
                z.writestr(info, data)
    return buf.getvalue()


write("zip_reader", "stored.zip", archive([("a.txt", b"stored text\n")], zipfile.ZIP_STORED))
write("zip_reader", "deflate.zip", archive([("vypis.abo", b"074 header\r\n075 item " * 4)]))
write("zip_reader", "bzip2.zip", archive([("b.txt", b"bzip2 " * 10)], zipfile.ZIP_BZIP2))
write("zip_reader", "folders.zip", archive([("dir/", b""), ("dir/sub/c.txt", b"c"), ("top.txt", b"t")]))
write("zip_reader", "climb.zip", archive([("../out.txt", b"x"), ("a/../../up.txt", b"y"), ("/abs.txt", b"z")]))
write("zip_reader", "backslash.zip", archive([("win\\path\\d.txt", b"d"), ("..\\e.txt", b"e")]))
write("zip_reader", "zip64.zip", archive([("big.txt", b"zip64 sizes")], force_zip64=True))
write("zip_reader", "empty.zip", archive([]))
write("zip_reader", "two.zip", archive([("one.abo", b"1"), ("two.abo", b"2")], zipfile.ZIP_STORED))
write("zip_reader", "descriptor.zip", archive([("vypis.abo", b"074 header\r\n075 item " * 4), ("b.txt", b"b")], streamed=True))
write("zip_reader", "winfolders.zip",
      archive([("dir\\", b""), ("dir\\x.abo", b"x"), ("d2", b""), ("d2/y.abo", b"y")], folder_attr=("d2",)))
# Found by the fuzz target: two entries whose names read as empty, the first one's CRC told
# differently by its two headers.
write("zip_reader", "same-names.zip", base64.b64decode(
    "UEsDBBQAAAAIAI9SZVglSt2YAwAAAAEAAAAOAAAAd2luXHBhdGhcZC50eHRLAQBQSwMEFAAAAAgAh1JlWFp62u8DAAAAAQAAAAgAAAAuLlxl"
    "LnR4dEsFAFBLAQIUAxQAAAAIAI9SZVjMSt2YAwAAAAEAAAAAAA4AAAAAAAAAAACAAQAAAAB3aW5ccGF0aFxkLnR4dFBLAQIUAxQAegAACABj"
    "AGVYWnpYQsMAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAIp4NAAAADwAAAAFAAAAYn5tF34AAA6ZgEAAEAAQIEAQIAAgpUMgwGppcHNNTU+LuSKcKEiaNou/AFBLAQIuAy4A"
    "AAAMAP//////////////////////////////////////////////j1JlWELDing0AAAAPAAAAAUAAAAAKwAAAAAAAACAAQAAAABiLnR4dFBL"
    "BQYAAAAAAQgBADPa7wMAAAABAAAACAAAAAAAAAAAAAAAgAEvACoALi5cZS50eHRQSwUGAAAAAAIAAgByAAAAWAAAAAAA"))


# ---- statement files: the settings byte, then the ABO text
def field(line, column, text):
    return line[: column - 1] + text + line[column - 1 + len(text):]


def header(number="001", date="150524"):
    line = "074" + " " * 111
    line = field(line, 106, number)
    return field(line, 109, date)


def item(account="0000000123456789", amount="000000012345", posting="2", var="0000001234",
         const="0000000308", spec="0000000000", text="00Platba za faktúru", date="150524", ext=""):
    line = "075" + " " * 125
    line = field(line, 4, "0000002000145399")
    line = field(line, 20, account)
    line = field(line, 49, amount)
    line = field(line, 61, posting)
    line = field(line, 62, var)
    line = field(line, 72, const)
    line = field(line, 82, spec)
    line = field(line, 98, text[:20])
    line = field(line, 123, date)
    if ext:
        line = line + "    " + ext
    return line


plain = "\r\n".join([header(), item(), item(posting="1", amount="000000000100", text="Šťastný nový rok")]) + "\r\n"
write("statement_import", "cp1250.abo", bytes([0]) + plain.encode("cp1250"))
write("statement_import", "utf8_trim_own.abo", bytes([1 | 8 | 16]) + plain.encode("utf-8"))
write("statement_import", "iso8859_2.abo", bytes([2]) + plain.encode("iso8859_2"))
write("statement_import", "cp852.abo", bytes([3]) + plain.encode("cp852"))
write("statement_import", "utf16.abo", bytes([5]) + plain.encode("utf-16-le"))
write("statement_import", "extension.abo",
      bytes([7]) + (header() + "\n" + item(ext="CZK0000000012345") + "\n").encode("cp1250"))
write("statement_import", "bad_posting.abo", bytes([0]) + (item() + "\r" + item(posting="4") + "\r").encode("cp1250"))
write("statement_import", "zipped.abo", bytes([0x40]) + plain.encode("cp1250"))
write("statement_import", "short_lines.abo", bytes([6]) + b"074\r\n075 short\r\n")


# ---- Format: code page index (high bit: Slovak settings), pattern length, pattern,
# then arguments as kind byte + value
def fmt(cp_index, slovak, pattern, args):
    head = cp_index | (0x80 if slovak else 0)
    return bytes([head, len(pattern)]) + pattern + b"".join(args)


def i32(v):
    return bytes([0]) + struct.pack("<i", v)


def i64(v):
    return bytes([1]) + struct.pack("<q", v)


def f64(v):
    return bytes([3]) + struct.pack("<d", v)


def s(text):
    return bytes([5, len(text)]) + text


write("format_code_pages", "ints.bin", fmt(0, False, b"%d|%5d|%-5d|%.4d|%x|%u", [i32(42)] * 3 + [i32(-7), i32(255), i32(-1)]))
write("format_code_pages", "star.bin", fmt(3, False, b"%*d|%.*x|%-*s", [i32(6), i32(7), i32(8), i32(171), i32(4), s(b"ab")]))
write("format_code_pages", "floats.bin", fmt(0, True, b"%.2f %n %e %g %m", [f64(1234.5), f64(-0.001), f64(1e300), f64(0.1), bytes([4]) + struct.pack("<q", 125000)]))
write("format_code_pages", "strings_cp1250.bin", fmt(0, True, "Súbor %s: %.3s %1:s".encode("cp1250"), [s("ťažký".encode("cp1250")), s(b"abcdef")]))
write("format_code_pages", "kamenicky.bin", fmt(1, False, b"\x87\x9f %s %c", [s(b"\x80\x81\x82"), bytes([6]) + struct.pack("<H", 0x010D)]))
write("format_code_pages", "utf8.bin", fmt(3, False, "%s – %d € 😀".encode("utf-8"), [s("čšž".encode("utf-8")), i64(-(1 << 40))]))
write("format_code_pages", "utf16.bin", fmt(4, False, "%s%%%p".encode("utf-16-le"), [s("ä".encode("utf-16-le")), bytes([7])]))
write("format_code_pages", "index.bin", fmt(2, False, b"%1:d %0:d %d %*:d", [i32(1), i32(2), i32(3), i32(0)]))
write("format_code_pages", "wide.bin", fmt(8, False, b"%.1000d|%1000s", [i32(5), s(b"x")]))
# Found by fuzzing: a zero-width joiner that windows-1250 lacks must not pass as encodable.
write("format_code_pages", "zwj_short.bin", b"\x20\x28\x2d\x20")
write("format_code_pages", "zwj_utf8.bin", b"\x03\x12\x24\x73\x20\xe2\x80\x8d\xc5\xa1\xc5\xbe")

# ---- cursor documents: the settings byte (save encoding, white space), then the XML
order = """<?xml version="1.0" encoding="windows-1250"?>
<WEXO-QV-PaymentOrder>
  <DocDate>2024-03-05</DocDate>
  <BankAccount><BankAccount>2000145399/9630</BankAccount></BankAccount>
  <Rows><Row Id="1"><Amount>12.50</Amount><VarSymbol>1234</VarSymbol><Text>Šťastie</Text></Row></Rows>
</WEXO-QV-PaymentOrder>
""".encode("cp1250")
write("xml_cursor_document", "order_utf8.xml", bytes([0]) + order)
write("xml_cursor_document", "order_cp1250_skip.xml", bytes([0x82]) + order)
write("xml_cursor_document", "statement_utf16.xml",
      bytes([1]) + "\ufeff<?xml version='1.0' encoding='UTF-16'?><WEXO-QV-BankStatement><Rows><Row><Amount>1</Amount></Row></Rows></WEXO-QV-BankStatement>".encode("utf-16-le"))
write("xml_cursor_document", "ns_cdata.xml",
      bytes([3]) + b"<a xmlns='urn:x' xmlns:p='urn:p' p:k='v'><!-- c --><p:b>t<![CDATA[<x>]]></p:b><?pi d?></a>")
write("xml_cursor_document", "dtd.xml",
      bytes([0x80]) + b"<!DOCTYPE a [<!ENTITY s 'sub'><!ATTLIST a d CDATA 'def'>]><a>x&s;y&#x10D;&amp;</a>")


# With the settings bit 0x40 a program comes first: its length, then its operations
# (see XmlCursorDocumentFuzzer.cpp: 0 into itself, 1 new iterator, 2 step iterators,
# 3 normalise, 4 clear or free, 5 foreign document type, 6 take wrappers, 7 use them,
# 8 reload, 9 attribute value), then the document.
def program(settings, ops, xml):
    code = bytes(b for op in ops for b in op)
    return bytes([settings | 0x40, len(code)]) + code + xml


mixed = b"<r xmlns:p='urn:p' a='1'><c>xy</c><!--k--><c p:b='&amp;'>t<d/>u</c></r>"
write("xml_cursor_document", "program_self_insert.xml", program(0, [
    [0, 0, 0, 0, 2], [0, 1, 0, 1, 3], [0, 2, 0, 2, 1], [0, 5, 0, 3, 2], [0, 2, 0, 4, 0], [0, 7, 0, 5, 0]], mixed))
write("xml_cursor_document", "program_iterators.xml", program(1, [
    [1, 0, 0, 0, 0xFF, 0xFF, 0], [1, 1, 0, 1, 0xFF, 0xFF, 1], [2, 6, 0xFF, 3, 0x0F], [3, 3, 0, 1, 0],
    [2, 5, 0x0F, 5, 0xF0], [4, 5, 0, 1], [2, 7, 0xAA, 7, 0x55], [4, 3, 0, 0], [2, 7, 0xFF, 7, 0]], mixed))
write("xml_cursor_document", "program_doctype.xml", program(0, [[5, 0, 1], [5, 1, 0], [5, 2, 1], [5, 3, 0]],
                                                                  b"<!DOCTYPE r SYSTEM 'r.dtd'><r/>"))
write("xml_cursor_document", "program_wrappers.xml", program(0x80, [
    [6, 2, 0, 0], [6, 3, 0, 2], [6, 0, 0, 0], [6, 6, 0, 3], [7, 0, 0, 0, 0], [8, 0, 0], [7, 1, 0, 1, 0],
    [6, 1, 0, 1], [3, 3, 0, 1, 1], [7, 1, 1, 1, 1, 1], [8, 3, 1], [7, 0, 0, 0, 0, 0], [8, 1, 2], [7, 0, 0, 0, 0, 0]],
    mixed))
write("xml_cursor_document", "program_attributes.xml", program(1, [
    [9, 4, 0, 20, 9, 10, 0, 1], [9, 6, 1, 2, 3, 4, 15, 24, 1, 0], [9, 3, 13, 14, 21, 0, 1]], mixed))


# ---- backend exchanges: a choice byte (0 command, 1 message), then the frame
def wstr(text):
    units = text.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2) + units


def exchange(kind, items):
    return bytes([kind, 0]) + items + b"\xff"


write("backend_wire", "empty_cmd.bin", exchange(0, wstr("TEmptyCmd")))
write("backend_wire", "batch_cmd.bin",
      exchange(0, wstr("TBatchCmd") + struct.pack("<i", 2) + wstr("TNopeCmd") + wstr("TReleaseSessionCmd")))
write("backend_wire", "nested_cmd.bin",
      exchange(0, wstr("TNestedCmd") + wstr("X") + wstr("TEmptyCmd") +
               wstr("TWithLockCmd") + wstr("lock") + wstr("TBatchCmd") + struct.pack("<i", 0)))
write("backend_wire", "batch_msg.bin",
      exchange(1, wstr("TBatchMsg") + struct.pack("<i", 3) + wstr("TEmptyMsg") + wstr("TCachedMsg") + wstr("key") +
               wstr("TOptionalMsg") + b"\x00"))
write("backend_wire", "value_msgs.bin",
      exchange(1, wstr("TNestedMsg") + wstr("TValueMsg") + b"\x08" + wstr("text") +
               wstr("TOptionalMsg") + b"\x01" + wstr("TValueMsg") +
               b"\x21" + struct.pack("<ii", 0, 4) + b"\x03" + struct.pack("<i", 42) + b"\x05" + struct.pack("<d", 2.5) +
               b"\x20" + struct.pack("<ii", 1, 2) + b"\x01\x02" + b"\x0b\x01"))
write("backend_wire", "failure.bin", bytes([1, 1]) + wstr("Chyba servera") + b"\xff")


# ---- repository key files: tagged values (see uComStorage.cpp)
def tstr(text):
    b = text.encode("ascii")
    return bytes([6, len(b)]) + b


def tint(v):
    return bytes([2]) + struct.pack("<b", v)


def key_tree(values, subkeys):
    out = tint(len(values)) + b"".join(values)
    out += tint(len(subkeys)) + b"".join(tstr(name) + sub for name, sub in subkeys)
    return out


def key_file(tree):
    return tstr("NxComStorage") + tint(1) + tree


extended_1_5 = struct.pack("<QH", 0xC000000000000000, 0x3FFF)
write("storage_key_file", "empty.stf", key_file(key_tree([], [])))
write("storage_key_file", "values.stf", key_file(key_tree(
    [tstr("Count") + tint(6) + tint(5), tstr("Dark") + tint(3) + bytes([9]), tstr("Title") + tint(8) + tstr("abc"),
     tstr("Bin") + tint(2) + tint(3) + b"\x01\x02\x03", tstr("Rate") + tint(5) + bytes([5]) + extended_1_5,
     tstr("None") + tint(0)],
    [("Colors", key_tree([tstr("Money") + tint(1) + tint(-7)], [("Deep", key_tree([], []))]))])))


# ---- row buffers: a choice byte (the receiver, see RowBufferFuzzer.cpp), then the frame
def wint(value):
    return struct.pack("<i", value)


def wbool(value):
    return b"\x01" if value else b"\x00"


def wbin(data):
    return wint(len(data)) + data


def structure(fields):
    """fields: (name, kind, size); offsets follow one another."""
    out, offset = wint(len(fields)), 0
    for name, kind, size in fields:
        out += wstr(name) + wint(kind) + wint(size) + wint(offset) + wint(0)
        offset += size
    return out + wint(offset)


def flagged(value, null=False):
    return value + (b"A" if null else b"N")


def inline_str(text, capacity):
    units = text.encode("utf-16-le")
    return flagged(wint(len(units)) + units + b"\x00" * (2 * capacity - len(units)))


def block_slot(length):
    return flagged(wint(length) + b"\x00" * 8)


def rows_frame(kind, items):
    return bytes([kind, 0]) + items + b"\xff"


ID_QTY = [("ID", 1, 25), ("QTY", 3, 5)]
id_qty_record = inline_str("ABCDEFGHIJ", 10) + flagged(wint(7))
write("row_buffer", "single_id_qty.bin",
      rows_frame(0, wint(0) + wbool(True) + structure(ID_QTY) + wstr("SIG1") + wint(30) + wbin(id_qty_record) + wbool(False)))
write("row_buffer", "single_no_fields.bin", rows_frame(0, wint(0) + wbool(True) + structure([]) + wstr("")))
PREPARED = [("ID", 1, 25), ("QTY", 3, 5), ("RAW", 13, 13)]
prepared_record = inline_str("X", 10) + flagged(wint(1), null=True) + block_slot(3)
write("row_buffer", "single_without_structure.bin",
      rows_frame(0, wint(0) + wbool(False) + wstr("FUZZSIG") + wint(43) + wbin(prepared_record) + wbool(True) +
                 wint(3) + wbin(b"\x01\x02\x03")))
ALL = [("S", 1, 9), ("I", 3, 5), ("F", 6, 9), ("D", 9, 9), ("T", 10, 9), ("DT", 11, 9), ("V", 13, 13),
       ("M", 16, 13), ("L", 25, 9)]
all_record = (inline_str("ab", 2) + flagged(wint(-1)) + flagged(struct.pack("<d", 2.5)) + flagged(struct.pack("<d", 45000)) +
              flagged(struct.pack("<d", 0.5)) + flagged(struct.pack("<d", 1e300)) + block_slot(2) + block_slot(4) +
              flagged(struct.pack("<q", 1 << 40)))
write("row_buffer", "input_all_kinds.bin",
      rows_frame(1, wint(0) + wbool(True) + structure(ALL) + wstr("SIG2") + wint(len(all_record)) + wbin(all_record) +
                 wbool(True) + wint(2) + wbin(b"\xde\xad") + wint(4) + wbin("ž".encode("utf-16-le") + b"a\x00")))
three = b"".join(wbin(flagged(wint(i))) + wbool(False) for i in (1, 2, 3))
write("row_buffer", "multi_three_rows.bin",
      rows_frame(2, wint(1) + wbool(True) + structure([("QTY", 3, 5)]) + wstr("SIG3") + wint(3) + three))
blob_rows = (wbin(block_slot(5)) + wbool(True) + wint(5) + wbin(b"12345") +
             wbin(block_slot(0)) + wbool(True) + wint(0))
write("row_buffer", "multi_blobs.bin",
      rows_frame(3, wint(1) + wbool(True) + structure([("RAW", 13, 13)]) + wstr("SIG4") + wint(2) + blob_rows))
write("row_buffer", "multi_zero_rows.bin",
      rows_frame(2, wint(1) + wbool(False) + wstr("FUZZSIG") + wint(0)))
batch_rows = (wbin(block_slot(4) + flagged(wint(5))) + wbool(True) + wint(4) + wbin("AB".encode("utf-16-le")) +
              wbin(block_slot(0) + flagged(wint(6))) + wbool(True) + wint(0))
BATCH = [("NAME", 1, 13), ("QTY", 3, 5)]
batch = wint(2) + wbool(True) + structure(BATCH) + wstr("SIG5") + wint(2) + batch_rows
write("row_buffer", "batch_rows.bin", rows_frame(4, batch))
params = wint(0) + wbool(True) + structure([("QTY", 3, 5)]) + wstr("SIG6") + wint(5) + wbin(flagged(wint(2))) + wbool(False)
guid = bytes(range(16))
write("row_buffer", "action_item.bin",
      rows_frame(5, guid + wint(7) + params + wbool(True) + wstr("0000000001") + wbool(True) + batch +
                 wbool(True) + wstr("select 1") + wint(4096) + wbool(False)))
write("row_buffer", "action_result.bin",
      rows_frame(6, wint(1) + wbool(True) + structure([("QTY", 3, 5)]) + wstr("SIG7") + wint(3) + three +
                 wint(4) + wbool(True) + wstr("HOLD") + wint(100)))


# ---- profile files (".ap"): header, three statistics output blocks, "EOF"
def utf8(text):
    b = text.encode("utf-8")
    return struct.pack("<i", len(b)) + b


def call_data(area, cls, method, thread):
    return b"\x02" + utf8(area) + utf8(cls) + utf8(method) + struct.pack("<I", thread)


def statistics(area, cls, method, thread, calls, total, shortest, longest, children, children_time, grouping):
    return (b"\x01" + call_data(area, cls, method, thread) + struct.pack("<iqqq", calls, total, shortest, longest) +
            methods_list(children) + struct.pack("<q", children_time) + bytes([grouping]))


def methods_list(entries):
    return b"\x01" + struct.pack("<i", len(entries)) + b"".join(entries)


def block(entries, frequency=1000000000):
    return b"\x02" + struct.pack("<q", frequency) + methods_list(entries)


def profile(blocks):
    return utf8("Wexo profiler") + b"".join(blocks) + utf8("EOF")


write("profile_file", "empty.ap", profile([block([])] * 3))
child = statistics("SCR", "unit", "unit?proc?-1", 7, 2, 30, 10, 20, [], 0, 0)
write("profile_file", "two_threads.ap", profile([
    block([statistics("BO", "Order", "Save", 7, 2, 100, 40, 60, [child], 30, 0),
           statistics("SCR", "unit", "unit?proc?-1", 7, 2, 30, 10, 20, [], 0, 0),
           statistics("BO", "Order", "Save", 9, 1, 5, 5, 5, [], 0, 0)]),
    block([statistics("BO", "Order", "Save", 7, 2, 100, 40, 60, [child], 30, 1)]),
    block([statistics("BO", "", "", 7, 2, 100, 40, 60, [], 0, 2)])]))
write("profile_file", "old_block.ap", utf8("Wexo profiler") + (b"\x01" + methods_list([])) * 3 + utf8("EOF"))


# ---- report expressions (UTF-8 texts)
for i, text in enumerate([
        "1 + 2 * 3",
        "10 - 4 + 3; next",
        "(1 < 2) and not (A > 7)",
        "IF(A = 7, 'seven', S + '!')",
        "IfCase(S, 'text', 1, 'x', 2, 3)",
        "NxDataProtectionCatch([L.F] * 2, 0)",
        "{comment} 'it''s' + [A]",
        "((((1))))/0",
        "Nie je {nechaj} 'á' = 'Á'",
        "1e5 - 2.5 * -1",
]):
    write("report_expression", "seed%02d.txt" % (i + 1), text.encode("utf-8"))


# ---- stored environments of report expressions (property blocks: "Strings", "DATA")
def prop(name, value):
    return bytes([len(name)]) + name.encode("ascii") + value


def vlist(items):
    return b"\x01" + b"".join(items) + b"\x00"


def vstr(text):
    data = text.encode("utf-8")
    if data == text.encode("ascii", "ignore"):
        return b"\x06" + bytes([len(data)]) + data
    return b"\x14" + len(data).to_bytes(4, "little") + data


def environment(entries):
    names = prop("Strings", vlist([vstr(n) for n, _ in entries])) if entries else b""
    return names + prop("DATA", vlist([vstr(e) for _, e in entries])) + b"\x00"


write("report_environment", "empty.bin", environment([]))
write("report_environment", "two.bin", environment([("RATE", "20"), ("TOWN", "'Žilina'")]))
write("report_environment", "nested.bin", environment([("NET", "100"), ("GROSS", "[NET] * 1.2"),
                                                       ("SELF", "[SELF] + 1")]))


# ---- style files: the signature and a zlib body, or (for the mutations to reach the body's
# readers) a bare body after one byte choosing the 1.0 (odd) or 2.0 (even) form
def sstr(text):
    data = text.encode("utf-16-le")
    return (len(data) // 2).to_bytes(4, "little") + data


def short(text):
    data = text.encode("utf-8")
    return bytes([len(data)]) + data


def component(cls, name, props, children=None, text_children=None):
    if text_children is not None:
        block = len(text_children).to_bytes(4, "little") + b"".join(text_children)
    else:
        kids = children or []
        block = (len(kids) | 0x000F0000).to_bytes(4, "little") + b"".join(kids)
    body = b"TPF0" + short(cls) + short(name) + props
    body += short("Objects") + b"\x0a" + len(block).to_bytes(4, "little") + block
    body += short("Locked") + b"\x09" + b"\x00\x00"
    return body


def record(cls, stream):
    return sstr(cls) + len(stream).to_bytes(4, "little") + stream


def picture(name, width, height, pixel):
    return sstr(name) + width.to_bytes(4, "little") + height.to_bytes(4, "little") + pixel * (width * height)


def tables():
    colours = bytes([31]) + b"".join(sstr("C%d" % i) + sstr(":") + sstr("clBlack") for i in range(32))
    sys_names = ["clActiveBorder", "clActiveCaption", "clBtnFace", "clBtnHighlight", "clBtnShadow", "clBtnText",
                 "clCaptionText", "clGrayText", "clHighlight", "clHighlightText", "clInactiveBorder",
                 "clInactiveCaption", "clInactiveCaptionText", "clInfoBk", "clInfoText", "clMenu", "clMenuText",
                 "clScrollBar", "cl3DDkShadow", "cl3DLight", "clWindow", "clWindowFrame", "clWindowText"]
    system = (23).to_bytes(4, "little") + b"".join(sstr(n) + sstr(":") + sstr(n) for n in sys_names)
    fonts = bytes([92]) + b"".join(sstr("F%d" % i) + sstr(":") + sstr("Tahoma,8,1,0,0,0") for i in range(93))
    return colours + system + fonts


def style_body(v2=True, objects=None):
    body = b"".join(sstr(s) for s in ["Seed", "1.0", "Autor", "a@b.sk", "https://b.sk"])
    if v2:
        body += b"\x00\x01" + sstr("Popis")
    names = "Seed\r\n".encode("cp1250")
    body += len(names).to_bytes(8, "little") + names
    body += (2).to_bytes(4, "little")
    body += picture("Button", 4, 4, b"\x40\x80\xc0\xff") + b"\x00\x00"
    body += picture("Key", 2, 1, b"\x7f\x00\x7f\x00") + b"\x01\x01"
    objects = objects if objects is not None else [
        record("TSeStyleObject", component("TSeStyleObject", "Button",
                                           short("Color") + b"\x07" + short("clRed") +
                                           short("Height") + b"\x02\x19" + short("Width") + b"\x02\x4b")),
        record("TSeButtonObject", component("TSeButtonObject", "Edit",
                                            short("Bitmap.Name") + b"\x06" + short("Button") +
                                            short("Bitmap.Right") + b"\x02\x04" + short("Bitmap.Bottom") + b"\x02\x04" +
                                            short("MarginLeft") + b"\x02\x01" + short("TileStyle") + b"\x07" +
                                            short("tsStretch"),
                                            [record("TSeTextObject", component("TSeTextObject", "Text",
                                                                               short("Align") + b"\x07" + short("saClient")))])),
    ]
    body += len(objects).to_bytes(4, "little") + b"".join(objects)
    return body + tables()


style_file = b"VCL_STYLE 2.0" + zlib.compress(style_body(), 6)
write("style_file", "seed.vsf", style_file)
write("style_file", "body_v2.bin", b"\x00" + style_body())
write("style_file", "body_v1.bin", b"\x01" + style_body(v2=False))
old_child = sstr("TSeStyleObject") + sstr("object Old: TSeStyleObject\r\n  Width = 10\r\n  Kind = skClient\r\nend")
write("style_file", "body_text_child.bin",
      b"\x00" + style_body(objects=[record("TSeStyleObject", component("TSeStyleObject", "Form", b"",
                                                                          text_children=[old_child]))]))
# Nested objects: a chain of records whose innermost child is a text record holding a tag and
# a byte block of one more record.
inner = record("TSeTextObject", component("TSeTextObject", "Inner", short("Tag") + b"\x13" + (1 << 40).to_bytes(8, "little")))
text_leaf = sstr("TSeStyleObject") + sstr("object Leaf: TSeStyleObject\r\n  Tag = -$7FFFFFFFFFFFFFFF\r\n"
                                          "  Params = 'a' + #39 + 'b'\r\n  Objects = {" +
                                          ((1 | 0x000F0000).to_bytes(4, "little") + inner).hex().upper() + "}\r\nend")
nested = record("TSeStyleObject", component("TSeStyleObject", "Level8", b"", text_children=[text_leaf]))
for level in range(7, 0, -1):
    nested = record("TSeStyleObject", component("TSeStyleObject", "Level%d" % level, b"", [nested]))
write("style_file", "body_nested.bin", b"\x00" + style_body(objects=[nested]))



# ---- styles to draw with: objects named as the control kinds bind them, with the children
# the drawing looks for, picture objects over the seed's 4 x 4 picture with margins
def int_prop(name, value):
    return short(name) + b"\x04" + value.to_bytes(4, "little", signed=True)


def picture_object(cls, name, margins=(1, 1, 1, 1), extra=b""):
    props = short("Bitmap.Name") + b"\x06" + short("Button") + short("Bitmap.Right") + b"\x02\x04" + \
        short("Bitmap.Bottom") + b"\x02\x04" + short("TileStyle") + b"\x07" + short("tsStretch") + \
        int_prop("Width", 12) + int_prop("Height", 12) + \
        b"".join(int_prop(n, v) for n, v in zip(("MarginLeft", "MarginTop", "MarginRight", "MarginBottom"), margins))
    return record(cls, component(cls, name, props + extra))


def control(name, children, margins=(1, 1, 1, 1)):
    kids = [picture_object("TSeButtonObject", c, margins) for c in children]
    return record("TSeStyleObject", component("TSeStyleObject", name, b"", kids))


def draw_objects(margins):
    caption = record("TSeStyleObject", component(
        "TSeStyleObject", "Caption", short("Kind") + b"\x07" + short("skCaption") + short("Align") + b"\x07" +
        short("saTop") + int_prop("Height", 20),
        [picture_object("TSeSystemButton", "Close", margins, short("Align") + b"\x07" + short("saRight") +
                        short("Action") + b"\x07" + short("sbaClose")),
         record("TSeTextObject", component("TSeTextObject", "Title", short("Kind") + b"\x07" + short("skTitle") +
                                           short("Align") + b"\x07" + short("saClient")))]))
    form = record("TSeStyleObject", component(
        "TSeStyleObject", "Form", short("Kind") + b"\x07" + short("skForm") + int_prop("Width", 200) +
        int_prop("Height", 100),
        [caption, picture_object("TSeBitmapObject", "Left", margins, short("Kind") + b"\x07" + short("skLeft") +
                                 short("Align") + b"\x07" + short("saLeft")),
         record("TSeStyleObject", component("TSeStyleObject", "Client", short("Kind") + b"\x07" + short("skClient") +
                                            short("Align") + b"\x07" + short("saClient")))]))
    return [form,
            control("Button", ["Face"], margins),
            control("Checkbox", ["Checked", "Unchecked"], margins),
            control("Edit", ["Frame", "DropDown"], margins),
            control("ScrollBar", ["TopButton", "LeftButton", "VertSlider", "HorzFrame"], margins),
            control("Header", ["Section", "Frame"], margins),
            control("Tabs", ["Tab", "Frame"], margins),
            control("StatusBar", ["Frame", "Panel", "Gripper"], margins),
            control("TrackBar", ["Track", "Thumb"], margins),
            control("ProgressBar", ["Frame", "Bar"], margins)]


write("style_draw", "controls.bin", b"\x00" + style_body(objects=draw_objects((2, 2, 2, 2))))
write("style_draw", "wide_margins.bin", b"\x00" + style_body(objects=draw_objects((0x7FFFFFFF, 0x7FFFFFFF, 1, 1))))
write("style_draw", "negative_margins.bin", b"\x00" + style_body(objects=draw_objects((-0x80000000, -1, -1, -0x80000000))))
write("style_draw", "controls.vsf", b"VCL_STYLE 2.0" + zlib.compress(style_body(objects=draw_objects((3, 3, 3, 3))), 6))

# ---- pictures (small ones of every format the readers take)
def bmp(width, height, bits, rows, palette=b"", compression=0, masks=b""):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(rows), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(masks) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + info + masks + palette + rows


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, color_type, raw_rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw_rows)) +
            chunk(b"IEND", b""))


def ico(entries):
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for width, height, bits, data in entries:
        out += struct.pack("<BBBBHHII", width, height, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(e[3] for e in entries)


bmp24 = bmp(2, 2, 24, b"\x00\x00\xff\x00\xff\x00\x00\x00" + b"\xff\x00\x00\xff\xff\xff\x00\x00")
write("picture_readers", "rgb24.bmp", bmp24)
write("picture_readers", "indexed8.bmp", bmp(3, 1, 8, b"\x00\x01\x02\x00", b"\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00"))
write("picture_readers", "mono1.bmp", bmp(9, 2, 1, b"\xaa\x80\x00\x00\x55\x00\x00\x00", b"\x00\x00\x00\x00\xff\xff\xff\x00"))
write("picture_readers", "fields32.bmp", bmp(1, 2, 32, b"\x11\x22\x33\x80\x44\x55\x66\xff", compression=6,
                                           masks=struct.pack("<IIII", 0xff0000, 0xff00, 0xff, 0xff000000)))
write("picture_readers", "rgb555.bmp", bmp(2, 1, 16, b"\x1f\x00\xe0\x03"))
rgba = png(2, 2, 6, b"\x00" + b"\xff\x00\x00\xff\x00\xff\x00\x80" + b"\x00" + b"\x00\x00\xff\x00\xff\xff\xff\xff")
write("picture_readers", "rgba.png", rgba)
write("picture_readers", "palette.png",
      png(2, 1, 3, b"\x00\x00\x01", chunk(b"PLTE", b"\xff\x00\x00\x00\x00\xff") + chunk(b"tRNS", b"\x40")))
dib = struct.pack("<IiiHHIIiiII", 40, 2, 4, 1, 32, 0, 16, 0, 0, 0, 0) + b"\x00\x00\xff\xff" * 4 + b"\x00" * 8
write("picture_readers", "dib.ico", ico([(2, 2, 32, dib)]))
write("picture_readers", "png.ico", ico([(2, 2, 32, rgba), (1, 1, 32, dib)]))
# A 1 x 1 GIF: two colours, the pixel of index 0, white transparent.
gif = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x01\x00"
       b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
write("picture_readers", "one.gif", gif)
write("picture_readers", "interlaced.gif", gif.replace(b"\x01\x00\x01\x00\x00\x02", b"\x01\x00\x01\x00\x40\x02"))


# An 8 x 8 grey JPEG: one block whose coefficients are all zero, Huffman tables of one code.
def jpeg():
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    dqt = segment(0xDB, b"\x00" + b"\x01" * 64)
    sof = segment(0xC0, b"\x08\x00\x08\x00\x08\x01\x01\x11\x00")
    dc = segment(0xC4, b"\x00" + b"\x01" + b"\x00" * 15 + b"\x00")
    ac = segment(0xC4, b"\x10" + b"\x01" + b"\x00" * 15 + b"\x00")
    sos = segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    return b"\xff\xd8" + dqt + sof + dc + ac + sos + b"\x3f" + b"\xff\xd9"


write("picture_readers", "grey.jpg", jpeg())
write("picture_readers", "emf.emf", b"\x01\x00\x00\x00\x6c\x00\x00\x00" + b"\x00" * 16)


# ---- image list data as a form stores it: "IL", version, count, allocated, growth, sides,
# background colour, flags, then RGBA pixels
def image_list(count, width, height, allocated, grow):
    header = b"IL" + struct.pack("<HHHHHHIH", 0x0101, count, allocated, grow, width, height, 0x1FFFFFFF, 0x21)
    return header + bytes((i * 37) % 256 for i in range(count * width * height * 4))


write("image_list_data", "two.bin", image_list(2, 2, 1, 7, 5))
write("image_list_data", "empty.bin", image_list(0, 16, 16, 0, 4))
write("image_list_data", "icons.bin", image_list(3, 4, 3, 4, 4))


# ---- programs of the widget-lifetime target: any bytes are a program. These are made by a
# fixed random stream of the seed number (a length of 100 to 1499 bytes, then the bytes);
# the numbers kept are the programs that found faults (the lifetimes and hostile numbers of
# controls, grids, edits and memos) or a wrong step of the target itself.
def random_program(number):
    r = random.Random(number)
    return bytes(r.randrange(256) for _ in range(r.randrange(100, 1500)))


for number in (1, 5, 7, 27, 44, 141, 236, 285):
    write("widget_lifetime", "program%03d.bin" % number, random_program(number))
