"""The shipped skins as the windows and the kit need them: required controls, known elements and attributes,
defined fonts, colours, classes and texts, existing images, and a login window that fits its dock."""
import os
import re
import struct
import unittest
import xml.etree.ElementTree as ET

DIST = os.environ.get("QV_DIST_DIR", "")
RES = os.path.join(DIST, "resources")
THEME = os.path.join(RES, "themes", "default")
LANG = os.path.join(RES, "lang", "zh_CN", "gdstrings.ini")

WINDOWS = {  # skin file -> required (name, element) pairs
    "cef/basic.xml": [("btn_close", "Button")],
    "cef/cef.xml": [("cef_control", "CefControl"), ("btn_back", "Button"), ("btn_forward", "Button"),
                    ("btn_refresh", "Button"), ("btn_dev_tool", "Button")],
    "cef/game.xml": [("cef_control", "CefControl"), ("label_title", "Label"), ("maxbtn", "Button"),
                     ("restorebtn", "Button"), ("size_left", None), ("size_right", None), ("size_bottom", None),
                     ("btn_close", "Button")],
    "shadow/shadow.xml": [],
    "toast/toast.xml": [("content", "Label"), ("close_btn", "Button")],
}

CONTROL_SET = set("""class name width height minwidth minheight maxwidth maxheight margin halign valign float bkcolor
bkcolor1 normalcolor hotcolor pushedcolor disabledcolor bkimage normalimage hotimage pushedimage disabledimage
forenormalimage forehotimage forepushedimage foredisabledimage bordersize leftbordersize topbordersize rightbordersize
bottombordersize bordercolor borderround state cursortype renderoffset tooltiptext tooltiptextid dataid enabled mouse
keyboard visible fadevisible menu cache nofocus alpha fadealpha fadehot fadewidth fadeheight fadeinoutxfromleft
fadeinoutxfromright fadeinoutyfromtop fadeinoutyfrombottom receivepointer""".split())
LABEL_SET = set("""text textid font normaltextcolor hottextcolor pushedtextcolor disabledtextcolor textpadding align
endellipsis singleline linelimit""".split())
BOX_SET = {"padding", "childmargin", "mousechild"}
ATTRIBUTES = {
    "Control": CONTROL_SET, "CefControl": CONTROL_SET,
    "Label": CONTROL_SET | LABEL_SET, "Button": CONTROL_SET | LABEL_SET,
    "Box": CONTROL_SET | BOX_SET, "HBox": CONTROL_SET | BOX_SET, "VBox": CONTROL_SET | BOX_SET,
}
CONTAINERS = {"Box", "HBox", "VBox"}
WINDOW_ATTRIBUTES = set("""size heightpercent sizebox caption textid roundcorner mininfo maxinfo shadowattached
shadowimage shadowcorner alphafixcorner custom_shadow""".split())
COLOUR_ATTRIBUTES = {"bkcolor", "bkcolor1", "normalcolor", "hotcolor", "pushedcolor", "disabledcolor", "bordercolor",
                     "normaltextcolor", "hottextcolor", "pushedtextcolor", "disabledtextcolor"}
STANDARD_BUTTONS = {"closebtn", "minbtn", "maxbtn", "restorebtn"}
DEFAULT_SHADOW = "file='../public/bk/bk_shadow.png' corner='30,30,30,30'"


def load(relative):
    return ET.parse(os.path.join(THEME, relative)).getroot()


def language_table():
    """The language file read by its own rules: split at runs of "=", exactly two pieces, no ";" in the id."""
    table = {}
    with open(LANG, encoding="utf-8") as f:
        for line in f:
            line = line.strip("".join(chr(c) for c in range(30)) + " ")
            pieces = [p for p in re.split("=+", line) if p]
            if len(pieces) == 2 and ";" not in pieces[0]:
                table[pieces[0]] = pieces[1]
    return table


def global_resources():
    root = load("global.xml")
    fonts = [f for f in root if f.tag == "Font"]
    colours = {c.get("name"): c.get("value") for c in root if c.tag == "TextColor"}
    classes = {c.get("name"): {k: v for k, v in c.attrib.items() if k != "name"} for c in root if c.tag == "Class"}
    return root, fonts, colours, classes


def image_file(descriptor):
    match = re.search(r"(?:^|\s)(?:file|res)='([^']*)'", descriptor)
    return match.group(1) if match else descriptor


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def controls(element):
    """Every control element below a window root, with its attributes after its classes are applied."""
    for child in element:
        if child.tag in ("Event", "BubbledEvent"):
            continue
        yield child
        yield from controls(child)


def pair(text):
    return tuple(int(v) for v in text.split(","))


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        assert os.path.isfile(os.path.join(THEME, "global.xml")), "resources are not built into " + RES
        cls.glob, cls.fonts, cls.colours, cls.classes = global_resources()
        cls.texts = language_table()

    def test_windows_hold_their_controls_once(self):
        for skin, required in WINDOWS.items():
            root = load(skin)
            self.assertEqual(root.tag, "Window", skin)
            tops = [c for c in root if c.tag not in ("Class", "Font", "TextColor", "Image")]
            self.assertEqual(len(tops), 1, skin + ": one top-level control")
            named = {}
            for c in controls(root):
                if c.get("name"):
                    self.assertNotIn(c.get("name"), named, skin + ": duplicate name")
                    named[c.get("name")] = c.tag
            for name, tag in required:
                self.assertIn(name, named, skin)
                if tag:
                    self.assertEqual(named[name], tag, skin + " " + name)
            for name in STANDARD_BUTTONS & named.keys():
                self.assertEqual(named[name], "Button", skin + " " + name)

    def test_every_element_attribute_and_reference_is_known(self):
        default_fonts = [f for f in self.fonts if f.get("default") == "true"]
        self.assertEqual(len(default_fonts), 1)
        font_ids = {f.get("id") for f in self.fonts}
        for name, value in self.colours.items():
            self.assertRegex(value, r"^#[0-9A-Fa-f]{8}$", name)
            self.assertNotEqual(value[1:3], "00", name + " would draw nothing")
        for colour in ("defaultfontcolor", "disabledfontcolor"):
            self.assertIn(self.glob.get(colour), self.colours)

        for skin in WINDOWS:
            root = load(skin)
            self.assertTrue(set(root.attrib) <= WINDOW_ATTRIBUTES, skin + ": " + str(set(root.attrib) - WINDOW_ATTRIBUTES))
            for c in controls(root):
                where = "%s <%s name=%r>" % (skin, c.tag, c.get("name"))
                self.assertIn(c.tag, ATTRIBUTES, where)
                for child in c:
                    self.assertTrue(c.tag in CONTAINERS or child.tag in ("Event", "BubbledEvent"),
                                    where + ": children only in containers")
                attributes = dict(c.attrib)
                for cls in c.get("class", "").split():
                    self.assertIn(cls, self.classes, where)
                    attributes.update(self.classes[cls])
                unknown = set(attributes) - ATTRIBUTES[c.tag]
                self.assertFalse(unknown, where + ": unknown attributes " + str(unknown))
                for key, value in attributes.items():
                    if key in COLOUR_ATTRIBUTES:
                        self.assertIn(value, self.colours, where + " " + key)
                    if key == "font":
                        self.assertIn(value, font_ids, where)
                    if key in ("textid", "tooltiptextid"):
                        self.assertTrue(self.texts.get(value), where + ": no text for " + value)
                    if key.endswith("image"):
                        path = os.path.normpath(os.path.join(THEME, os.path.dirname(skin), image_file(value)))
                        self.assertTrue(os.path.isfile(path), where + ": missing " + path)
                        self.assertIsNotNone(png_size(path), path)

    def test_images_fit_their_nine_part_corners(self):
        descriptors = [("shadow", DEFAULT_SHADOW)]
        for skin in WINDOWS:
            descriptors += [(os.path.dirname(skin), v) for c in controls(load(skin))
                            for k, v in c.attrib.items() if k.endswith("image")]
        for folder, descriptor in descriptors:
            corner = re.search(r"corner='(\d+),(\d+),(\d+),(\d+)'", descriptor)
            if not corner:
                continue
            l, t, r, b = (int(v) for v in corner.groups())
            w, h = png_size(os.path.normpath(os.path.join(THEME, folder, image_file(descriptor))))
            # With nothing between the corners the edges would have no pixels to stretch.
            self.assertGreater(w, l + r, descriptor)
            self.assertGreater(h, t + b, descriptor)

    def test_login_window_fits_its_dock_in_the_start_window(self):
        def root_rect(skin):
            """Position and size of the root inside the window, by the Window attributes in document order."""
            shadow, padding, size = True, (14, 14, 14, 14), (0, 0)
            for key, value in load(skin).attrib.items():  # ElementTree keeps document order
                if key == "shadowattached":
                    shadow = value == "true"
                elif key == "shadowcorner":
                    padding = pair(value)
                elif key == "size":
                    cx, cy = pair(value)
                    size = (cx + padding[0] + padding[2], cy + padding[1] + padding[3]) if shadow else (cx, cy)
            inset = padding if shadow else (0, 0, 0, 0)
            return inset[0], inset[1], size[0] - inset[0] - inset[2], size[1] - inset[1] - inset[3], size

        sx, sy, sw, sh, start_window = root_rect("cef/basic.xml")
        lx, ly, lw, lh, _ = root_rect("cef/cef.xml")
        # The login window's top-left corner sits at the start window's + (479, 218).
        left, top = 479 + lx - sx, 218 + ly - sy
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(left + lw, sw, "login window sticks out on the right")
        self.assertLessEqual(top + lh, sh, "login window sticks out at the bottom")
        self.assertEqual(png_size(os.path.join(THEME, "cef", "start_bg.png")), (sw, sh))


if __name__ == "__main__":
    unittest.main(verbosity=2)
