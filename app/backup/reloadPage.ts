/** Starts the interface afresh, as after any page load. */
export function reloadPage(): void {
  window.location.reload();
}
