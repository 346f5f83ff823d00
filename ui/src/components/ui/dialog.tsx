import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useRef, type ComponentPropsWithoutRef, type HTMLAttributes } from 'react';
import { cn } from './cn';

export const Dialog = DialogPrimitive.Root;
export const DialogTrigger = DialogPrimitive.Trigger;
export const DialogClose = DialogPrimitive.Close;

export function DialogContent({
  className,
  children,
  closeLabel = 'Close',
  onOpenAutoFocus,
  onCloseAutoFocus,
  ...rest
}: ComponentPropsWithoutRef<typeof DialogPrimitive.Content> & { closeLabel?: string }) {
  // Dialogs are mostly opened from state, not through a Trigger, so Radix would drop the
  // focus to the page body on close: the element focused when the dialog opened gets it back.
  // It is taken as the dialog opens, before its focus moves in, not when this component is
  // first rendered: a dialog kept in the tree while closed was rendered long before.
  const opener = useRef<HTMLElement | null>(null);
  const takeOpener = (event: Event) => {
    opener.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    onOpenAutoFocus?.(event);
  };
  const returnFocus = (event: Event) => {
    onCloseAutoFocus?.(event);
    const element = opener.current;
    opener.current = null;
    if (event.defaultPrevented || !element || !element.isConnected) return;
    event.preventDefault();
    element.focus({ preventScroll: true });
  };
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay className="fixed inset-0 z-40 bg-[var(--surface-overlay)] backdrop-blur-[2px] [animation:overlay-in_.16s_ease]" />
      <DialogPrimitive.Content
        className={cn(
          'card fixed top-1/2 left-1/2 z-50 w-[calc(100vw-48px)] -translate-x-1/2 -translate-y-1/2 p-5 shadow-[var(--shadow-lift)] [animation:dialog-in_.2s_var(--ease-enter)] focus:outline-none',
          // A caller's own width wins; two max-width utilities would race in the style sheet.
          className?.includes('max-w-') ? undefined : 'max-w-[520px]',
          className,
        )}
        onOpenAutoFocus={takeOpener}
        onCloseAutoFocus={returnFocus}
        {...rest}
      >
        {children}
        <DialogPrimitive.Close
          className="absolute top-3 right-3 inline-flex h-7 w-7 cursor-pointer items-center justify-center rounded-full border-0 bg-transparent text-ink-3 transition-colors hover:bg-hover hover:text-ink"
        >
          <X size={15} strokeWidth={1.8} aria-hidden />
          <span className="sr-only">{closeLabel}</span>
        </DialogPrimitive.Close>
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
}

export function DialogHeader({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('mb-3 flex flex-col gap-1 pr-8', className)} {...rest} />;
}

export function DialogFooter({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('mt-4 flex justify-end gap-2', className)} {...rest} />;
}

export function DialogTitle({ className, ...rest }: ComponentPropsWithoutRef<typeof DialogPrimitive.Title>) {
  return <DialogPrimitive.Title className={cn('m-0 text-headline font-semibold text-ink', className)} {...rest} />;
}

export function DialogDescription({
  className,
  ...rest
}: ComponentPropsWithoutRef<typeof DialogPrimitive.Description>) {
  return <DialogPrimitive.Description className={cn('m-0 text-body text-ink-2', className)} {...rest} />;
}
