// The log date field's first value and the export's default file name.

/** Today's local date as YYYY-MM-DD. */
export function todayLogDate(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function logExportFileName(date: string): string {
  return `pellacor-tarnel-${date}.txt`;
}
