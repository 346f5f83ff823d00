// What every transport of the bridge shares: the argument record, the transport's two
// duties, and the plain-string form every rejection takes, as the native side words it.

export type Args = Record<string, unknown>;
export type EventHandler = (payload: unknown) => void;
export type Unsubscribe = () => void;

export interface Transport {
  invoke(cmd: string, args: Args): Promise<unknown>;
  /** Opens the event stream if it is not open; resolves once events sent from then on arrive. */
  startEvents(): Promise<void>;
}

export function rejectionText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  try {
    return JSON.stringify(err) ?? String(err);
  } catch {
    return String(err);
  }
}
