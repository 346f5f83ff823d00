import * as RadioGroupPrimitive from '@radix-ui/react-radio-group';
import type { ComponentPropsWithoutRef } from 'react';
import { cn } from './cn';

/** A segmented control: one pill per option, keyboard-operable as a radio group. */
export function SegmentedGroup({ className, ...rest }: ComponentPropsWithoutRef<typeof RadioGroupPrimitive.Root>) {
  return (
    <RadioGroupPrimitive.Root
      className={cn('inline-flex gap-1 rounded-full border border-hairline bg-hover p-[3px]', className)}
      {...rest}
    />
  );
}

export function SegmentedItem({ className, ...rest }: ComponentPropsWithoutRef<typeof RadioGroupPrimitive.Item>) {
  return (
    <RadioGroupPrimitive.Item
      className={cn(
        'h-7 cursor-pointer rounded-full border-0 bg-transparent px-3.5 text-small font-medium text-ink-2 transition-colors outline-none focus-visible:ring-2 focus-visible:ring-brand data-[state=checked]:bg-card data-[state=checked]:text-ink data-[state=checked]:shadow-[var(--shadow-card)]',
        className,
      )}
      {...rest}
    />
  );
}
