#!/usr/bin/env python3
"""Kelvane's Debian package, checked as a distribution would check it: CPack
builds it from the install rules, the desktop entry and the AppStream file
validate, lintian finds no error, it unpacks into a clean root with exactly
the expected files, the icons are one drawing, the version is the project's
everywhere, and the unpacked kelvane starts under Xvfb.

Usage: check_package.py <build folder> <work folder> <version>

What the validators and lintian say is printed, warnings included.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from kelvane_e2e import Desktop, Failure  # noqa: E402

METAINFO = "usr/share/metainfo/example.kelvane.kelvane.metainfo.xml"
DESKTOP = "usr/share/applications/kelvane.desktop"
ICON_PNG = "usr/share/icons/hicolor/32x32/apps/kelvane.png"
ICON_SVG = "usr/share/icons/hicolor/scalable/apps/kelvane.svg"
FILES = {
    "usr/bin/kelvane",
    DESKTOP,
    ICON_PNG,
    ICON_SVG,
    METAINFO,
    "usr/share/doc/kelvane/copyright",
    "usr/share/doc/kelvane/changelog.gz",
    "usr/share/man/man1/kelvane.1.gz",
}


def run(*command, cwd=None, check=True):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (
            " ".join(command), result.returncode, result.stdout, result.stderr))
    return result


def show(title, text):
    print("--- %s" % title)
    print(text.rstrip() or "(nothing)")


def build_package(build, out):
    run("cpack", "-G", "DEB", "-B", out, "--config",
        os.path.join(build, "CPackConfig.cmake"))
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if len(debs) != 1:
        raise Failure("cpack made %r" % debs)
    return os.path.join(out, debs[0])


def check_control(deb, version):
    arch = run("dpkg", "--print-architecture").stdout.strip()
    expected = "kelvane_%s_%s.deb" % (version, arch)
    if os.path.basename(deb) != expected:
        raise Failure("the package is %s, expected %s" % (os.path.basename(deb), expected))
    control = run("dpkg-deb", "--field", deb).stdout
    show("control", control)
    fields = dict(line.split(": ", 1) for line in control.splitlines() if ": " in line)
    if fields.get("Version") != version:
        raise Failure("Version %r, expected %r" % (fields.get("Version"), version))
    depends = fields.get("Depends", "")
    # Computed from the executable, so the Qt libraries it links are there.
    for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libc6", "qt6-qpa-plugins"):
        if library not in depends:
            raise Failure("Depends lacks %s: %s" % (library, depends))


def unpack(deb, root):
    listing = run("dpkg-deb", "--contents", deb).stdout
    show("file list", listing)
    run("dpkg-deb", "--extract", deb, root)
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    if found != FILES:
        raise Failure("unexpected files: %s; missing: %s" % (
            sorted(found - FILES), sorted(FILES - found)))


def validate(root, version):
    desktop = run("desktop-file-validate", os.path.join(root, DESKTOP), check=False)
    show("desktop-file-validate", desktop.stdout + desktop.stderr)
    if desktop.returncode != 0 or desktop.stdout.strip():
        raise Failure("desktop-file-validate complained")
    metainfo = os.path.join(root, METAINFO)
    appstream = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo, check=False)
    show("appstreamcli validate --no-net --pedantic", appstream.stdout + appstream.stderr)
    if appstream.returncode != 0:
        raise Failure("appstreamcli validate failed")
    with open(metainfo, encoding="utf-8") as f:
        if '<release version="%s"' % version not in f.read():
            raise Failure("the metainfo file names no release %s" % version)


def run_lintian(deb):
    result = run("lintian", deb, check=False)
    show("lintian", result.stdout + result.stderr)
    if result.returncode != 0 or any(line.startswith("E:") for line in result.stdout.splitlines()):
        raise Failure("lintian reports errors")


def check_icons(root, work):
    """The SVG, drawn by the desktop's SVG renderer, is the PNG's drawing,
    pixel for pixel at its own size and at four times that size."""
    png = os.path.join(root, ICON_PNG)
    size = run("identify", "-format", "%wx%h", png).stdout
    if size != "32x32":
        raise Failure("the 32x32 icon is %s" % size)
    for scale in (1, 4):
        side = str(32 * scale)
        drawn = os.path.join(work, "svg-%s.png" % side)
        wanted = os.path.join(work, "png-%s.png" % side)
        run("rsvg-convert", "-w", side, "-h", side, "-o", drawn, os.path.join(root, ICON_SVG))
        run("convert", png, "-filter", "point", "-resize", side + "x" + side, wanted)
        differ = run("compare", "-metric", "AE", drawn, wanted, "null:", check=False).stderr
        if differ.strip() != "0":
            raise Failure("the SVG drawn at %s differs from the PNG in %s pixels" % (side, differ))


def version_section(executable, out):
    run("objcopy", "-O", "binary", "--only-section=.kelvane_version", executable, out)
    with open(out, "rb") as f:
        return f.read()


def record_string(record, key):
    """A string of the version record: its UTF-16 key, padding to four
    bytes, then the value up to its NUL."""
    at = record.find((key + "\0").encode("utf-16-le"))
    if at < 0:
        raise Failure("the version record has no %s" % key)
    at += 2 * (len(key) + 1)
    at += -at % 4
    end = at
    while record[end:end + 2] != b"\0\0":
        end += 2
    return record[at:end].decode("utf-16-le")


def check_version_record(build, root, work, version):
    """Stripping for the package keeps the record, and the record's file
    version is the package's version."""
    installed = version_section(os.path.join(root, "usr/bin/kelvane"), os.path.join(work, "installed.rec"))
    built = version_section(os.path.join(build, "app", "kelvane"), os.path.join(work, "built.rec"))
    if not installed or installed != built:
        raise Failure("the installed kelvane lost its version record")
    if record_string(installed, "FileVersion") != version:
        raise Failure("the record's FileVersion is %r" % record_string(installed, "FileVersion"))


def starts(root, work):
    desk = Desktop(os.path.join(work, "desktop"))
    try:
        desk.start(os.path.join(root, "usr/bin/kelvane"))
    finally:
        desk.close()


def main():
    build, work, version = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "desktop"))
    try:
        deb = build_package(os.path.abspath(build), os.path.join(work, "out"))
        check_control(deb, version)
        root = os.path.join(work, "root")
        unpack(deb, root)
        validate(root, version)
        check_icons(root, work)
        check_version_record(build, root, work, version)
        starts(root, work)
        run_lintian(deb)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
