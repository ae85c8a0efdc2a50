"""Prints where, under the prefix given, this Python looks for packages: the folder relative to
the prefix that `cmake --install` puts the module into.

  python3 site_dir.py PREFIX
"""

import os
import site
import sys
import sysconfig


def site_dir(prefix: str) -> str:
    prefix = os.path.normpath(os.path.abspath(prefix))
    schemes = sysconfig.get_scheme_names()
    if prefix == os.path.normpath(site.getuserbase()):
        # ~/.local: the user's own site folder.
        path = sysconfig.get_path("platlib", "posix_user", vars={"userbase": prefix})
    elif prefix == "/usr" and "deb_system" in schemes:
        # The system's packages, where Debian's own go.
        path = sysconfig.get_path("platlib", "deb_system", vars={"base": prefix, "platbase": prefix})
    elif prefix == "/usr/local" and "posix_local" in schemes:
        # Debian's Python searches /usr/local's dist-packages, not its site-packages.
        path = sysconfig.get_path("platlib", "posix_local", vars={"base": "/usr", "platbase": "/usr"})
    else:
        path = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    return os.path.relpath(path, prefix)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: site_dir.py PREFIX")
    print(site_dir(sys.argv[1]))
