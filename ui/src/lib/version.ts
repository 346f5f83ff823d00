// The version this page was built as, from the VERSION file the native build reads too.
declare const __APP_VERSION__: string;

export const PAGE_VERSION: string = __APP_VERSION__;
