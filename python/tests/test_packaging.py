"""The package as installed: its version is the project's one, and `cmake --install` puts it
where the prefix's Python looks."""

import importlib.metadata
import importlib.util
import os
import re
import site
import sys
from pathlib import Path

import pytest

import wireplot

ROOT = Path(__file__).resolve().parents[2]


def test_the_version_is_the_projects():
    declared = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)",
                         (ROOT / "CMakeLists.txt").read_text()).group(1)
    assert wireplot.__version__ == declared
    try:
        installed = importlib.metadata.version("wireplot")
    except importlib.metadata.PackageNotFoundError:
        return  # the build's tree, without a wheel's metadata
    assert installed == declared


def site_dir():
    found = importlib.util.spec_from_file_location("site_dir", ROOT / "python" / "site_dir.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.site_dir


@pytest.mark.parametrize("prefix", ["/usr", "/usr/local", "user"])
def test_an_install_prefix_gets_the_folder_its_python_searches(prefix):
    if sys.prefix != sys.base_prefix:
        pytest.skip("in a virtual environment, the system's folders are not searched")
    if prefix == "user":
        prefix = site.getuserbase()
        searched = [site.getusersitepackages()]
    else:
        searched = [p for p in sys.path if p.startswith(prefix + "/")]
    if not any(p.startswith(prefix + "/") for p in searched):
        pytest.skip(f"this Python searches nothing under {prefix}")
    assert os.path.join(prefix, site_dir()(prefix)) in searched
