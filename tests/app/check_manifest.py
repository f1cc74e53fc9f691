"""The application manifest is well-formed XML with the parts Windows reads."""
import sys
import xml.etree.ElementTree as ET

V1 = "{urn:schemas-microsoft-com:asm.v1}"
V3 = "{urn:schemas-microsoft-com:asm.v3}"

root = ET.parse(sys.argv[1]).getroot()
fail = []


def check(cond, what):
    if not cond:
        fail.append(what)


check(root.tag == V1 + "assembly" and root.get("manifestVersion") == "1.0", "assembly element")
own = root.find(V1 + "assemblyIdentity")
check(own is not None and own.get("type") == "win32" and own.get("name") == "urllist"
      and own.get("processorArchitecture") == "*" and own.get("version"), "own identity")
deps = root.findall(f"{V1}dependency/{V1}dependentAssembly/{V1}assemblyIdentity")
check(len(deps) == 1, "one dependency")
if deps:
    d = deps[0].attrib
    check(d == {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"},
          f"common controls dependency {d}")
levels = root.findall(f"{V3}trustInfo/{V3}security/{V3}requestedPrivileges/{V3}requestedExecutionLevel")
check(len(levels) == 1 and levels[0].attrib == {"level": "asInvoker", "uiAccess": "false"}, "execution level")
for f in fail:
    print("manifest:", f)
sys.exit(1 if fail else 0)
