# Reads an `strace -f` log of openat, write, close, fsync, fdatasync and the renames, and checks
# that the file `target` was replaced durably: a new file beside it (target.XXXXXX) created,
# written, synced, renamed over the target, and then a descriptor of the target's directory
# synced. Exits 0 when it was; otherwise prints the first step missing or out of order and exits 1.
# Calls that another thread interrupted (<unfinished ...> / <... resumed>) are joined first.
function fail(why) {
  print "durable replace of " target ": " why > "/dev/stderr"
  failed = 1
  exit 1
}
function quoted(text, n,    i, rest, start) {
  rest = text
  for (i = 1; i <= n; i++) {
    start = index(rest, "\"")
    if (!start) return ""
    rest = substr(rest, start + 1)
    if (i == n) return substr(rest, 1, index(rest, "\"") - 1)
    rest = substr(rest, index(rest, "\"") + 1)
  }
}
function firstNumberArgument(text) {
  return substr(text, index(text, "(") + 1) + 0
}
BEGIN {
  directory = target
  sub(/\/[^\/]*$/, "", directory)
  step = "create"
}
{
  pid = $1
  line = substr($0, length(pid) + 1)
  sub(/^ +/, "", line)  # strace pads short process ids
  if (line ~ /<unfinished \.\.\.>$/) {
    sub(/ <unfinished \.\.\.>$/, "", line)
    pending[pid] = line
    next
  }
  if (line ~ /^<\.\.\. [a-z0-9_]+ resumed>/) {
    sub(/^<\.\.\. [a-z0-9_]+ resumed>/, "", line)
    line = pending[pid] line
    delete pending[pid]
  }
  name = line
  sub(/\(.*/, "", name)
  result = line
  sub(/.*= /, "", result)
  ok = result ~ /^[0-9]+( |$)/

  if (name == "openat" && ok) {
    path = quoted(line, 1)
    fd = result + 0
    open[fd] = path
    if (step == "create" && line ~ /O_CREAT/ && index(path, target ".") == 1 &&
        length(path) == length(target) + 7) {
      temporary = path
      temporaryFd = fd
      step = "write"
    }
  } else if (name == "close") {
    delete open[firstNumberArgument(line)]
  } else if (name == "write" && step != "create" && firstNumberArgument(line) == temporaryFd &&
             open[temporaryFd] == temporary) {
    if (step == "write" || step == "sync") step = "sync"
    else if (step != "done") fail("written to after it was synced")
  } else if ((name == "fsync" || name == "fdatasync") && ok) {
    fd = firstNumberArgument(line)
    if (fd == temporaryFd && open[fd] == temporary && step == "sync") step = "rename"
    else if (step == "directory" && open[fd] == directory) step = "done"
  } else if (name ~ /^rename/ && ok && step != "create" && step != "done") {
    from = quoted(line, 1)
    to = quoted(line, 2)
    if (from == temporary && to == target) {
      if (step != "rename") fail("renamed over the target before the new file was " \
                                 (step == "write" ? "written" : "synced"))
      step = "directory"
    }
  }
}
END {
  if (failed) exit 1
  if (step == "create") fail("no new file " target ".XXXXXX was created")
  if (step == "write") fail("nothing was written to " temporary)
  if (step == "sync") fail(temporary " was never synced")
  if (step == "rename") fail(temporary " was never renamed over the target")
  if (step == "directory") fail("the directory " directory " was not synced after the rename")
}
