// The page's door to the native side, gathered in one import: commands and events
// (bridge/invoke), the event-stream reader, dialogs, shell facilities and the plain
// rejection text. Test hooks install themselves from bridge/invoke.
export { type Args, type EventHandler, rejectionText, type Unsubscribe } from './bridge/protocol';
export { invoke, latestEvent, listen } from './bridge/invoke';
export { parseEventBlocks, splitEventStream, type StreamEvent, takeEvents } from './bridge/eventStream';
export { isWindowShell } from './bridge/windowTransport';
export {
  alertDialog,
  type BrowserDialogRequest,
  confirmDialog,
  type DialogFilter,
  openDialog,
  placeInFolder,
  saveDialog,
  setBrowserDialogPresenter,
} from './bridge/dialogs';
export { appVersion, isExternalUrlAllowed, openExternal } from './bridge/shell';
