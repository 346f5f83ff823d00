// In a browser there are no native dialogs: the page shows its own save, open,
// confirm and alert dialogs, so every flow works (and is tested) there too.
import { useEffect, useId, useRef, useState } from 'react';
import { setBrowserDialogPresenter, type BrowserDialogRequest } from '@/lib/bridge';
import { useI18n } from '@/i18n/I18nProvider';
import { Button } from '@/components/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '@/components/ui/dialog';
import { Input } from '@/components/ui/input';

interface Pending {
  request: BrowserDialogRequest;
  resolve(value: unknown): void;
}

function initialText(request: BrowserDialogRequest): string {
  return request.kind === 'save' || request.kind === 'open' ? (request.defaultPath ?? '') : '';
}

export function BrowserDialogHost() {
  const { t } = useI18n();
  const [queue, setQueue] = useState<Pending[]>([]);
  const [text, setText] = useState('');
  const current = queue[0] ?? null;
  const currentRef = useRef<Pending | null>(null);
  const pathId = useId();

  useEffect(() => {
    setBrowserDialogPresenter(
      (request) => new Promise((resolve) => setQueue((q) => [...q, { request, resolve }])),
    );
    return () => setBrowserDialogPresenter(null);
  }, []);

  useEffect(() => {
    currentRef.current = current;
    if (current) setText(initialText(current.request));
  }, [current]);

  const finish = (value: unknown) => {
    const pending = currentRef.current;
    if (!pending) return;
    currentRef.current = null;
    pending.resolve(value);
    setQueue((q) => q.slice(1));
  };

  const cancelValue = (request: BrowserDialogRequest) => (request.kind === 'confirm' ? false : null);

  const accept = () => {
    if (!current) return;
    const { request } = current;
    if (request.kind === 'confirm') return finish(true);
    if (request.kind === 'alert') return finish(null);
    if (request.kind === 'open' && request.multiple) {
      const paths = text
        .split('\n')
        .map((line) => line.trim())
        .filter((line) => line !== '');
      return finish(paths.length > 0 ? paths : null);
    }
    return finish(text.trim() === '' ? null : text.trim());
  };

  if (!current) return null;
  const { request } = current;
  const isPath = request.kind === 'save' || request.kind === 'open';
  const title = request.title ?? (isPath ? t('common.path') : 'Pellacor Tarnel');

  return (
    <Dialog open onOpenChange={(open) => !open && finish(cancelValue(request))}>
      <DialogContent className="max-w-[460px]" data-testid="browser-dialog" data-kind={request.kind}>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          {!isPath && <DialogDescription className="whitespace-pre-wrap">{request.message}</DialogDescription>}
        </DialogHeader>
        {isPath && (
          <form
            onSubmit={(event) => {
              event.preventDefault();
              accept();
            }}
          >
            {/* The path field is the dialog's first control, so it takes the focus on opening. */}
            <label htmlFor={pathId} className="mb-1.5 block text-small font-medium text-ink-2">
              {t('common.path')}
            </label>
            {request.kind === 'open' && request.multiple ? (
              <textarea
                id={pathId}
                value={text}
                onChange={(e) => setText(e.target.value)}
                rows={4}
                className="mono w-full rounded-[var(--radius-control)] border border-hairline bg-card p-2.5 text-small text-ink outline-none focus:border-brand"
              />
            ) : (
              <Input id={pathId} value={text} onChange={(e) => setText(e.target.value)} className="mono" spellCheck={false} />
            )}
          </form>
        )}
        <DialogFooter>
          {request.kind !== 'alert' && (
            <Button variant="secondary" size="sm" onClick={() => finish(cancelValue(request))}>
              {t('apps.cancel')}
            </Button>
          )}
          <Button variant="primary" size="sm" onClick={accept} data-testid="browser-dialog-ok">
            {t('about.ok')}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
