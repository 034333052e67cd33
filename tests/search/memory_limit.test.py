""""memory" under a tight address-space limit: the old table is freed before
the new one is allocated, so a size that fits once the old table is gone is
accepted; a size that still does not fit brings the old size back, and the
comment line names the size the table really has.

The limit is the engine's address space after start-up (with its default
table of 2,097,152 entries, 32 MB) plus 48 MB: 4,194,304 entries (64 MB)
fit only once the old table is freed, 8,388,608 (128 MB) never do.

Under a limit of 12 MB the start-up table is already smaller than its
setting of 64 MB: "memory 64" then asks for that size again and, when it
cannot be had, says so like any other size (it used to fall back to a smaller
table without a word).

Run as: python3 memory_limit.test.py ENGINE ARCH (in a scratch directory).
Skipped (77) under AddressSanitizer, whose shadow memory needs the address
space the limit takes away.
"""
import os
import resource
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from engine_io import Engine, run_script  # noqa: E402

ENGINE = sys.argv[1]
LINES = ["xboard", "memory 128", "memory 256", "memory 1", "time 100000", "sd 2", "new", "go"]
SMALL = 12582912
EXPECTED = ["# memory 256 MB cannot be used; the table keeps 128 MB (4194304 entries)"]


def address_space_kb():
    """VmSize of the engine once it has started and answered "xboard"."""
    engine = Engine([ENGINE])
    engine.send("xboard")
    if not any("feature done=0" in line for line in engine.until(lambda line: "feature done=0" in line, 60)):
        raise RuntimeError("no answer to xboard")
    with open("/proc/%d/status" % engine.proc.pid) as status:
        size = next(int(line.split()[1]) for line in status if line.startswith("VmSize:"))
    engine.close(wait=10)
    return size


def main():
    if "libasan" in subprocess.run(["ldd", ENGINE], capture_output=True, text=True).stdout:
        print("SKIP: an AddressSanitizer build cannot run under an address-space limit")
        return 77
    limit = (address_space_kb() + 48 * 1024) * 1024

    def tight():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    done = run_script([ENGINE], "\n".join(LINES) + "\n", timeout=60, preexec_fn=tight)
    lines = done.stdout.splitlines()
    comments = [line for line in lines if line.startswith("# memory")]
    failures = []
    if comments != EXPECTED:
        failures.append("comment lines %r, expected %r" % (comments, EXPECTED))
    if not any(line.startswith("move ") for line in lines):
        failures.append("no move after the resizes")
    if done.returncode != 0 or done.stderr:
        failures.append("exit status %d, standard error %r" % (done.returncode, done.stderr[-300:]))
    small = run_script([ENGINE], "xboard\nmemory 64\nmemory 32\nquit\n", timeout=60, close_at_once=True,
                       preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (SMALL, SMALL)))
    said = [line.split(" MB")[0] for line in small.stdout.splitlines() if line.startswith("# memory")]
    if said != ["# memory 64", "# memory 32"] or small.returncode != 0:
        failures.append("under %d bytes: %r, exit status %d" % (SMALL, small.stdout.splitlines()[-3:], small.returncode))
    for failure in failures:
        print("FAIL:", failure)
        print("\n".join("    " + line for line in lines[-12:]))
    if not failures:
        print("PASS: under a limit of %d MB, memory 128 was granted and memory 256 kept 128" % (limit >> 20))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
