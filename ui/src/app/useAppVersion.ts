// The version the About dialog shows: the native side's, once it has answered.
import { useEffect, useState } from 'react';
import { appVersion } from '@/lib/bridge';
import { useMounted } from '@/lib/useMounted';

export function useAppVersion(): string {
  const [version, setVersion] = useState('0.1.0');
  const mounted = useMounted();
  useEffect(() => {
    appVersion()
      .then((v) => mounted.current && setVersion(v))
      .catch(() => undefined);
  }, [mounted]);
  return version;
}
