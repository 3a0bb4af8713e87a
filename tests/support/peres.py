"""Read the resources of a PE file (exe or dll) without any Windows tool.

Only what the resource tests need: the resource tree, string tables, menus,
accelerators, dialog templates, version information, icon and cursor groups.
"""
import struct

RT_CURSOR, RT_BITMAP, RT_ICON, RT_MENU, RT_DIALOG, RT_STRING = 1, 2, 3, 4, 5, 6
RT_ACCELERATOR, RT_GROUP_CURSOR, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 9, 12, 14, 16, 24

MF_POPUP, MF_END, MF_SEPARATOR = 0x10, 0x80, 0x800


class PeResources:
    def __init__(self, path=None, data=None):
        if data is None:
            with open(path, 'rb') as f:
                data = f.read()
        self.data = data
        self.tree = {}  # (type, name) -> {language: bytes}
        self.directories = []  # file offsets of every resource directory, the root first
        self._read()

    # -- PE layout ----------------------------------------------------------

    def _read(self):
        d = self.data
        pe = struct.unpack_from('<I', d, 0x3C)[0]
        if d[pe:pe + 4] != b'PE\0\0':
            raise ValueError('not a PE file')
        machine, nsections, _, _, _, opt_size, _ = struct.unpack_from('<HHIIIHH', d, pe + 4)
        self.machine = machine
        self.time_stamp_offset = pe + 8
        opt = pe + 24
        self.checksum_offset = opt + 64
        magic = struct.unpack_from('<H', d, opt)[0]
        dirs = opt + (96 if magic == 0x10B else 112)
        rsrc_rva, _ = struct.unpack_from('<II', d, dirs + 2 * 8)
        self.sections = []
        sec = opt + opt_size
        for i in range(nsections):
            _, vsize, va, rawsize, rawptr = struct.unpack_from('<8sIIII', d, sec + 40 * i)
            self.sections.append((va, max(vsize, rawsize), rawptr))
        if not rsrc_rva:
            return
        self.rsrc = self._offset(rsrc_rva)
        self.directories.append(self.rsrc)
        for type_id, type_dir in self._entries(0):
            self.directories.append(self.rsrc + type_dir)
            for name_id, name_dir in self._entries(type_dir):
                self.directories.append(self.rsrc + name_dir)
                langs = {}
                for lang, leaf in self._entries(name_dir):
                    rva, size = struct.unpack_from('<II', d, self.rsrc + leaf)
                    off = self._offset(rva)
                    langs[lang] = d[off:off + size]
                self.tree[(type_id, name_id)] = langs

    def _offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError('RVA %#x outside every section' % rva)

    def _entries(self, offset):
        d, base = self.data, self.rsrc
        named, ids = struct.unpack_from('<HH', d, base + offset + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from('<II', d, base + offset + 16 + 8 * i)
            if name & 0x80000000:
                p = base + (name & 0x7FFFFFFF)
                n = struct.unpack_from('<H', d, p)[0]
                name = d[p + 2:p + 2 + 2 * n].decode('utf-16-le')
            yield name, target & 0x7FFFFFFF

    # -- Access -------------------------------------------------------------

    def get(self, rtype, name):
        """Data of one resource (its first language), or None."""
        langs = self.tree.get((rtype, name))
        if not langs:
            return None
        return langs[sorted(langs)[0]]

    def languages(self, rtype, name):
        return sorted(self.tree.get((rtype, name), {}))

    def names(self, rtype):
        return sorted(n for (t, n) in self.tree if t == rtype)

    def strings(self):
        table = {}
        for block in self.names(RT_STRING):
            data = self.get(RT_STRING, block)
            p = 0
            for i in range(16):
                n = struct.unpack_from('<H', data, p)[0]
                p += 2
                if n:
                    table[(block - 1) * 16 + i] = data[p:p + 2 * n].decode('utf-16-le')
                p += 2 * n
        return table

    def menu(self, name):
        data = self.get(RT_MENU, name)
        version, header = struct.unpack_from('<HH', data, 0)
        if version != 0:
            raise ValueError('only classic MENU templates are read')
        items, _ = _menu_items(data, 4 + header)
        return items

    def accelerators(self, name):
        data = self.get(RT_ACCELERATOR, name)
        out = []
        for p in range(0, len(data), 8):
            flags, key, cmd, _ = struct.unpack_from('<HHHH', data, p)
            out.append((flags & 0x7F, key, cmd))
            if flags & 0x80:
                break
        return out

    def dialog(self, name):
        return parse_dialog(self.get(RT_DIALOG, name))

    def version(self):
        return parse_version(self.get(RT_VERSION, 1))

    def icon_group(self, name):
        """[(width, height, bit count, icon data)] of an icon group."""
        data = self.get(RT_GROUP_ICON, name)
        _, kind, count = struct.unpack_from('<HHH', data, 0)
        out = []
        for i in range(count):
            w, h, _, _, _, bits, _, icon_id = struct.unpack_from('<BBBBHHIH', data, 6 + 14 * i)
            out.append((w or 256, h or 256, bits, self.get(RT_ICON, icon_id)))
        return out

    def cursor_group(self, name):
        """[(width, height, hot spot x, hot spot y, image data)] of a cursor group."""
        data = self.get(RT_GROUP_CURSOR, name)
        _, kind, count = struct.unpack_from('<HHH', data, 0)
        out = []
        for i in range(count):
            w, h2, _, _, _, cursor_id = struct.unpack_from('<HHHHIH', data, 6 + 14 * i)
            image = self.get(RT_CURSOR, cursor_id)
            hx, hy = struct.unpack_from('<HH', image, 0)
            out.append((w, h2 // 2, hx, hy, image[4:]))
        return out


def _wstr(data, p):
    end = p
    while data[end:end + 2] != b'\0\0':
        end += 2
    return data[p:end].decode('utf-16-le'), end + 2


def _menu_items(data, p):
    items = []
    while True:
        flags = struct.unpack_from('<H', data, p)[0]
        p += 2
        if flags & MF_POPUP:
            text, p = _wstr(data, p)
            children, p = _menu_items(data, p)
            items.append({'text': text, 'id': None, 'flags': flags, 'popup': children})
        else:
            cmd = struct.unpack_from('<H', data, p)[0]
            text, p = _wstr(data, p + 2)
            sep = bool(flags & MF_SEPARATOR) or (cmd == 0 and text == '')
            items.append({'text': None if sep else text, 'id': None if sep else cmd,
                          'flags': flags, 'popup': None, 'separator': sep})
        if flags & MF_END:
            return items, p


def _sz_or_ord(data, p):
    first = struct.unpack_from('<H', data, p)[0]
    if first == 0xFFFF:
        return struct.unpack_from('<H', data, p + 2)[0], p + 4
    return _wstr(data, p)


CONTROL_CLASSES = {0x80: 'Button', 0x81: 'Edit', 0x82: 'Static', 0x83: 'ListBox',
                   0x84: 'ScrollBar', 0x85: 'ComboBox'}


def parse_dialog(data):
    version, signature = struct.unpack_from('<HH', data, 0)
    if signature != 0xFFFF:
        raise ValueError('only DIALOGEX templates are read')
    help_id, ex_style, style, count, x, y, cx, cy = struct.unpack_from('<IIIHhhhh', data, 4)
    p = 26
    menu, p = _sz_or_ord(data, p)
    klass, p = _sz_or_ord(data, p)
    caption, p = _wstr(data, p)
    dlg = {'style': style, 'exstyle': ex_style, 'rect': (x, y, cx, cy), 'menu': menu,
           'class': klass, 'caption': caption, 'font': None, 'controls': []}
    if style & 0x40:  # DS_SETFONT
        size, weight, italic, charset = struct.unpack_from('<HHBB', data, p)
        face, p = _wstr(data, p + 6)
        dlg['font'] = (size, face)
        dlg['font_weight'], dlg['font_charset'] = weight, charset
    for _ in range(count):
        p = (p + 3) & ~3
        help_id, ex_style, style, x, y, cx, cy, cid = struct.unpack_from('<IIIhhhhi', data, p)
        p += 24
        klass, p = _sz_or_ord(data, p)
        text, p = _sz_or_ord(data, p)
        extra = struct.unpack_from('<H', data, p)[0]
        p += 2 + extra
        dlg['controls'].append({
            'id': cid, 'class': CONTROL_CLASSES.get(klass, klass), 'text': text,
            'rect': (x, y, cx, cy), 'style': style, 'exstyle': ex_style})
    return dlg


def _version_node(data, p):
    length, value_length, kind = struct.unpack_from('<HHH', data, p)
    key, q = _wstr(data, p + 6)
    q = (q + 3) & ~3
    if kind == 1:
        value = data[q:q + 2 * value_length].decode('utf-16-le').rstrip('\0')
        q += 2 * value_length
    else:
        value = data[q:q + value_length]
        q += value_length
    children = []
    end = p + length
    q = (q + 3) & ~3
    while q < end:
        child, size = _version_node(data, q)
        children.append(child)
        q = (q + size + 3) & ~3
    return {'key': key, 'value': value, 'children': children}, length


def parse_version(data):
    root, _ = _version_node(data, 0)
    fixed = root['value']
    sig, _, fv_ms, fv_ls, pv_ms, pv_ls = struct.unpack_from('<IIIIII', fixed, 0)
    if sig != 0xFEEF04BD:
        raise ValueError('bad VS_FIXEDFILEINFO')
    info = {
        'file_version': (fv_ms >> 16, fv_ms & 0xFFFF, fv_ls >> 16, fv_ls & 0xFFFF),
        'product_version': (pv_ms >> 16, pv_ms & 0xFFFF, pv_ls >> 16, pv_ls & 0xFFFF),
        'strings': {}, 'translations': [],
    }
    for child in root['children']:
        if child['key'] == 'StringFileInfo':
            for table in child['children']:
                info['strings'][table['key']] = {s['key']: s['value'] for s in table['children']}
        elif child['key'] == 'VarFileInfo':
            for var in child['children']:
                raw = var['value']
                info['translations'] += [struct.unpack_from('<HH', raw, i)
                                         for i in range(0, len(raw), 4)]
    return info


def bitmap_info(data):
    """(width, height, bit count, palette as RGB tuples, pixel reader) of a DIB."""
    size, w, h, planes, bits, compression, _, _, _, used, _ = struct.unpack_from('<IiiHHIIiiII', data, 0)
    if compression != 0:
        raise ValueError('compressed bitmaps are not read')
    colors = used or (1 << bits if bits <= 8 else 0)
    palette = [(data[size + 4 * i + 2], data[size + 4 * i + 1], data[size + 4 * i])
               for i in range(colors)]
    bits_at = size + 4 * colors
    stride = ((w * bits + 31) // 32) * 4
    height = abs(h)

    def pixel(x, y):
        row = height - 1 - y if h > 0 else y
        base = bits_at + row * stride
        if bits == 24:
            b, g, r = data[base + 3 * x:base + 3 * x + 3]
            return (r, g, b)
        if bits == 32:
            b, g, r, _ = data[base + 4 * x:base + 4 * x + 4]
            return (r, g, b)
        per_byte = 8 // bits
        byte = data[base + x // per_byte]
        shift = 8 - bits * (x % per_byte + 1)
        return palette[(byte >> shift) & ((1 << bits) - 1)]
    return w, height, bits, palette, pixel
