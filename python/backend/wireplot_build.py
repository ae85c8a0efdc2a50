"""The build backend of the Python module wireplot (PEP 517): the project's own CMake builds the
module, and the wheel is written here with the standard library alone, so that nothing needs
downloading. The version is the one of CMakeLists.txt's project().

Settings (pip's --config-settings, or the environment):
  build-dir / WIREPLOT_BUILD_DIR   a CMake build folder to keep between builds (default: a
                                   temporary one; ccache makes a fresh one quick)
  jobs / WIREPLOT_BUILD_JOBS       parallel compile jobs (default 2)
"""

from __future__ import annotations

import base64
import csv
import hashlib
import io
import os
import re
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile
from pathlib import Path

try:
    import tomllib
except ImportError:  # Python before 3.11
    import tomli as tomllib  # type: ignore[no-redef]

ROOT = Path(__file__).resolve().parents[2]

# What an sdist leaves out: build trees and caches.
_SDIST_SKIP = re.compile(r"^(\.git|build[^/]*|out|dist|\.cache)(/|$)|(^|/)__pycache__(/|$)|\.pyc$")


def _project() -> dict:
    with open(ROOT / "pyproject.toml", "rb") as f:
        return tomllib.load(f)["project"]


def _version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt: no project(... VERSION ...)")
    return found.group(1)


def _dist_name() -> str:
    return f"{_project()['name']}-{_version()}"


def _metadata() -> str:
    project = _project()
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {_version()}",
        f"Summary: {project['description']}",
        "License: MIT",
        "License-File: LICENSE",
        f"Requires-Python: {project['requires-python']}",
    ]
    lines += [f"Requires-Dist: {d}" for d in project.get("dependencies", [])]
    readme = ROOT / project["readme"]
    lines.append("Description-Content-Type: text/markdown")
    return "\n".join(lines) + "\n\n" + readme.read_text(encoding="utf-8")


def _tag() -> str:
    interpreter = f"cp{sys.version_info[0]}{sys.version_info[1]}"
    abi = interpreter + sys.abiflags
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return f"{interpreter}-{abi}-{platform}"


def _setting(config_settings: dict | None, key: str, env: str) -> str | None:
    value = (config_settings or {}).get(key)
    return value if value else os.environ.get(env) or None


def _write_dist_info(folder: Path) -> str:
    info = folder / f"{_dist_name()}.dist-info"
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata(), encoding="utf-8")
    (info / "LICENSE").write_bytes((ROOT / "LICENSE").read_bytes())
    return info.name


def _build_module(build: Path, stage: Path, jobs: str) -> Path:
    """Configures and builds the module alone, then installs it into stage; returns the
    package's folder there."""
    # The module links the static core: the wheel carries no other library.
    configure = [
        "cmake", "-S", str(ROOT), "-B", str(build),
        "-DCMAKE_BUILD_TYPE=Release",
        "-DPLOT_GUI=OFF", "-DPLOT_TESTS=OFF", "-DPLOT_BENCH=OFF", "-DPLOT_PYTHON=ON",
        "-DBUILD_SHARED_LIBS=OFF",
        f"-DPython3_EXECUTABLE={sys.executable}",
        "-DPLOT_PYTHON_DIR=site",
    ]
    run = lambda command: subprocess.run(command, check=True, stdout=sys.stderr)  # noqa: E731
    run(configure)
    run(["cmake", "--build", str(build), "--target", "wireplot_python", "-j", jobs])
    run(["cmake", "--install", str(build), "--component", "Python", "--prefix", str(stage)])
    package = stage / "site" / "wireplot"
    if not any(package.glob("_wireplot*.so")):
        raise RuntimeError(f"the build installed no module into {package}")
    return package


def _record_line(name: str, data: bytes) -> list[str]:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def _zip_file(archive: zipfile.ZipFile, name: str, data: bytes, executable: bool = False) -> None:
    entry = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
    entry.compress_type = zipfile.ZIP_DEFLATED
    entry.external_attr = (0o755 if executable else 0o644) << 16
    archive.writestr(entry, data)


# --- PEP 517 ------------------------------------------------------------------------------------


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    return _write_dist_info(Path(metadata_directory))


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    jobs = _setting(config_settings, "jobs", "WIREPLOT_BUILD_JOBS") or "2"
    kept = _setting(config_settings, "build-dir", "WIREPLOT_BUILD_DIR")
    with tempfile.TemporaryDirectory(prefix="wireplot-wheel-") as scratch:
        build = Path(kept).resolve() if kept else Path(scratch) / "build"
        package = _build_module(build, Path(scratch) / "stage", jobs)
        files: list[tuple[str, bytes, bool]] = []
        for path in sorted(package.iterdir()):
            if path.is_file():
                files.append((f"wireplot/{path.name}", path.read_bytes(), path.suffix == ".so"))
        info = f"{_dist_name()}.dist-info"
        files.append((f"{info}/METADATA", _metadata().encode(), False))
        files.append((f"{info}/LICENSE", (ROOT / "LICENSE").read_bytes(), False))
        wheel = (
            "Wheel-Version: 1.0\n"
            "Generator: wireplot_build\n"
            "Root-Is-Purelib: false\n"
            f"Tag: {_tag()}\n"
        )
        files.append((f"{info}/WHEEL", wheel.encode(), False))
        record = io.StringIO()
        writer = csv.writer(record, lineterminator="\n")
        for name, data, _ in files:
            writer.writerow(_record_line(name, data))
        writer.writerow([f"{info}/RECORD", "", ""])
        name = f"{_dist_name()}-{_tag()}.whl"
        target = Path(wheel_directory) / name
        with zipfile.ZipFile(target, "w") as archive:
            for entry, data, executable in files:
                _zip_file(archive, entry, data, executable)
            _zip_file(archive, f"{info}/RECORD", record.getvalue().encode())
    return name


def build_sdist(sdist_directory, config_settings=None):
    base = _dist_name()
    try:
        listed = subprocess.run(
            ["git", "-C", str(ROOT), "ls-files", "-z"], check=True, capture_output=True
        ).stdout.decode().split("\0")
        names = sorted(n for n in listed if n and (ROOT / n).is_file())
    except (OSError, subprocess.CalledProcessError):
        names = sorted(
            str(p.relative_to(ROOT))
            for p in ROOT.rglob("*")
            if p.is_file() and not _SDIST_SKIP.search(str(p.relative_to(ROOT)))
        )
    name = f"{base}.tar.gz"
    with tarfile.open(Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as archive:
        for member in names:
            archive.add(ROOT / member, arcname=f"{base}/{member}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)
        info.mode = 0o644
        archive.addfile(info, io.BytesIO(data))
    return name


if __name__ == "__main__":
    # python3 python/backend/wireplot_build.py FOLDER: a wheel into FOLDER, without pip.
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "dist")
    out.mkdir(parents=True, exist_ok=True)
    print(out / build_wheel(str(out)))
