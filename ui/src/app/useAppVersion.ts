// The version the About dialog shows: the native side's, once it has answered.
import { useEffect, useState } from 'react';
import { appVersion } from '@/lib/bridge';
import { PAGE_VERSION } from '@/lib/version';
import { useMounted } from '@/lib/useMounted';

export function useAppVersion(): string {
  const [version, setVersion] = useState(PAGE_VERSION);
  const mounted = useMounted();
  useEffect(() => {
    appVersion()
      .then((v) => mounted.current && setVersion(v))
      .catch(() => undefined);
  }, [mounted]);
  return version;
}
