# Sets TELVAR_UNITY when the caller left it empty. Unity batches halve a cold build; a linked
# worktree shares its compiler cache with other checkouts, which batches (named by absolute path)
# cannot use, so there each source compiles alone.
telvar_unity_default() {
  local root=$1
  if [ -z "${TELVAR_UNITY:-}" ]; then
    TELVAR_UNITY=ON
    if [ "$(git -C "$root" rev-parse --git-dir 2>/dev/null)" != "$(git -C "$root" rev-parse --git-common-dir 2>/dev/null)" ]; then
      TELVAR_UNITY=OFF
    fi
  fi
}
